// The program's entry: configuration, command line, window, the loop over movies, and
// the configuration written back at the end.
#pragma once

#include <string>
#include <vector>

namespace korvel {

// The path of the movie played next (kPathBytes), written back as FILE_PATH.
extern char currentPath[];

// Runs the whole program over the shell's arguments (without the program name).
// Returns 0 on every path, as the player always has; a rejected command line (an
// unknown "--" option included) shows "bad command line".
int runProgram(const std::vector<std::string>& args);

// Plays one movie and then shows what it left in LastError; the playback's result.
int playFile(const char* path);
// Shows LastError in a message box (and on standard error) and clears it.
void showLastError();

}  // namespace korvel

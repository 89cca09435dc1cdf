// The program's entry: configuration, command line, window, the loop over movies, and
// the configuration written back at the end.
#pragma once

#include <string>
#include <vector>

namespace korvel {

struct DisplayOps;
struct Window;

// What an edition decides once the main window exists. The other services (window,
// events, sound, message boxes, dialog) are chosen before runProgram is called.
struct ProgramBackends {
  // The display for the main window; nullptr keeps the one already chosen.
  const DisplayOps* (*chooseDisplay)(const Window* window) = nullptr;
};

// The path of the movie played next (kPathBytes), written back as FILE_PATH.
extern char currentPath[];

// Runs the whole program over the shell's arguments (without the program name).
// Returns the exit status: 1 when the command line was rejected (an unknown "--"
// option included; "bad command line" is shown), when the last movie tried could not be
// played (its message was shown), when no movie can be chosen, or when the present log
// could not be written; 0 otherwise.
int runProgram(const std::vector<std::string>& args, const ProgramBackends& backends = {});

// Plays one movie and then shows what it left in LastError; the playback's result.
int playFile(const char* path);
// Shows LastError in a message box (and on standard error) and clears it.
void showLastError();

}  // namespace korvel

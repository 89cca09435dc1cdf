// The loop over movies: the one movie named on the command line, or whatever the user
// picks in the Open File dialog, again and again until the dialog is cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/player_settings.h"

namespace korvel {

// What the loop calls; the program passes the real dialog and playback, tests their own.
struct FileLoopHooks {
  // Opens the dialog on path (kPathBytes); 1 on Open with fileOffset set, else 0.
  std::function<int(char* path, int& fileOffset)> dialog;
  // Plays one movie and shows what it left in LastError; 0 when it failed.
  std::function<int(const char* path)> play;
  // Q was pressed during the last playback: the rest of a selection is skipped.
  std::function<bool()> quitList;
  // The window was closed: the program ends.
  std::function<bool()> quitProgram;
};

// Plays the chosen files of one dialog result. buffer is either one full path (its
// length reaches fileOffset) or a directory and names, each ending in a zero byte, the
// names starting at fileOffset and an empty string after the last one. currentPath
// receives each path as it is played. Stops after a failed playback or a Q.
void playChosenFiles(const char* buffer, int fileOffset, char* currentPath, const FileLoopHooks& hooks);

// Plays the paths one after the other, each through currentPath, as a multiple selection
// is played: stops after a failed playback, a Q or the window being closed.
void playInTurn(const std::vector<std::string>& paths, char* currentPath, const FileLoopHooks& hooks);

// The whole loop: the movies named on the command line in turn (named, or currentPath
// alone when named is empty and currentPath is not), else the dialog (starting from
// filePath) until it is cancelled or the window was closed.
void runFileLoop(char* currentPath, const char* filePath, const FileLoopHooks& hooks,
                 const std::vector<std::string>& named = {});

}  // namespace korvel

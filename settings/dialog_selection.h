// The Open File dialog's path buffer: where the dialog starts, and how the chosen files
// come back to the file loop.
//
// One chosen file: its full path, and fileOffset is the offset of its name (after the
// last '/'). Several: the folder they share, '\0', each name relative to that folder,
// '\0' after each, and an empty string at the end; fileOffset is the offset of the first
// name, so the first string is shorter than fileOffset. The file loop joins the folder,
// a '/' unless the folder ends in one, and each name.
#pragma once

#include <string>
#include <vector>

namespace korvel {

// Where the dialog starts for path (the caller's buffer). A path that names a folder
// (ends in '/') is emptied, so the name box starts empty. folder is empty when the
// dialog starts in the current directory; file is the path to preselect, or empty.
struct DialogStart {
  std::string folder;
  std::string file;
};
DialogStart dialogStartFor(char* path);

// Packs the chosen absolute paths into path (pathSize bytes). Returns how many files it
// holds: all of them, the leading ones that fit, or 0 when none fits (path untouched).
int packSelection(const std::vector<std::string>& files, char* path, int pathSize,
                  int& fileOffset);

// What a dialog does with the files chosen on Open: packs them into path and fileOffset
// and returns true, saying in a message box when only the leading files fit; false, with
// path untouched and "path too long" shown, when none fits (the dialog stays open).
bool acceptChosenFiles(const std::vector<std::string>& files, char* path, int pathSize,
                       int& fileOffset);

}  // namespace korvel

/*
 * Turns the caller's path buffer into a starting folder and a file to preselect, and packs the
 * files chosen on Open back into the same kind of buffer. acceptChosenFiles runs packSelection on
 * a scratch buffer and tells the user about a partial or failed fit. On Open, the caller's path
 * and fileOffset change only once at least one file has fitted.
 */
#include "settings/dialog_selection.h"

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "platform/program.h"
#include "settings/config_file.h"

namespace korvel {

DialogStart dialogStartFor(char* path) {
  DialogStart start;
  if (path[0] == '\0') return start;
  char folder[kPathBytes];
  directoryOf(path, folder);
  // The two are equal only when the cut removed nothing, so path ends in its separator and names a
  // folder. Emptying the caller's buffer also leaves start.file empty.
  if (std::strcmp(path, folder) == 0) path[0] = '\0';
  start.folder = folder;
  start.file = path;
  return start;
}

int packSelection(const std::vector<std::string>& files, char* path, int pathSize,
                  int& fileOffset) {
  if (files.empty() || pathSize <= 0) return 0;
  const std::size_t size = static_cast<std::size_t>(pathSize);
  if (files.size() == 1) {
    const std::string& file = files[0];
    if (file.size() + 1 > size) return 0;
    std::memcpy(path, file.c_str(), file.size() + 1);
    const std::size_t slash = file.find_last_of(folderSeparators());
    fileOffset = static_cast<int>(slash == std::string::npos ? 0 : slash + 1);
    return 1;
  }
  // The folder all files share, up to and with its last '/'.
  std::string shared = files[0].substr(0, files[0].find_last_of(folderSeparators()) + 1);
  // Shortens shared by one folder at a time until every file begins with it: /a/b/x and /a/c/y
  // start from /a/b/ and end at /a/, which leaves the names b/x and c/y.
  for (const std::string& file : files) {
    while (!shared.empty() && file.compare(0, shared.size(), shared) != 0) {
      shared.resize(shared.find_last_of(folderSeparators(), shared.size() - 2) + 1);
    }
  }
  // A root of one character keeps its separator, since cutting it would leave an empty folder
  // string.
  const std::string folder = shared.size() > 1 ? shared.substr(0, shared.size() - 1) : shared;
  std::string packed = folder;
  packed.push_back('\0');
  const std::size_t firstName = packed.size();
  int kept = 0;
  for (const std::string& file : files) {
    const std::string name = file.substr(shared.size());
    if (packed.size() + name.size() + 2 > size) break;  // the name, its '\0' and the final '\0'
    packed += name;
    packed.push_back('\0');
    ++kept;
  }
  if (kept == 0) return 0;
  packed.push_back('\0');
  std::memcpy(path, packed.data(), packed.size());
  fileOffset = static_cast<int>(firstName);
  return kept;
}

bool acceptChosenFiles(const std::vector<std::string>& files, char* path, int pathSize,
                       int& fileOffset) {
  if (files.empty() || pathSize <= 0) return false;
  std::vector<char> packed(static_cast<std::size_t>(pathSize), '\0');
  int offset = 0;
  const int kept = packSelection(files, packed.data(), pathSize, offset);
  if (kept == 0) {
    showMessageBox("path too long");
    return false;
  }
  if (kept < static_cast<int>(files.size())) {
    char text[128];
    std::snprintf(text, sizeof text, "too many files chosen: only the first %d of %d are played", kept,
                  static_cast<int>(files.size()));
    showMessageBox(text);
  }
  // Copies all pathSize bytes, so path must really be that long; the bytes after the selection are
  // zero.
  std::memcpy(path, packed.data(), packed.size());
  fileOffset = offset;
  return true;
}

}  // namespace korvel

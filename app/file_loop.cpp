#include "app/file_loop.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/program.h"

namespace korvel {

namespace {

// dir + a separator + name into out (kPathBytes): the separator the folder already uses
// last, else the system's own ('/', on Windows '\\'); none when dir already ends in one.
// false when the joined path would not fit.
bool joinPath(const char* dir, const char* name, char* out) {
  const size_t dirLength = std::strlen(dir);
  const std::string_view folder(dir, dirLength);
  const size_t last = folder.find_last_of(folderSeparators());
  const char separator = last != std::string_view::npos ? folder[last] : folderSeparators()[0];
  const bool slash = dirLength == 0 || last != dirLength - 1;
  const size_t total = dirLength + (slash ? 1 : 0) + std::strlen(name);
  if (total >= static_cast<size_t>(kPathBytes)) return false;
  std::memcpy(out, dir, dirLength);
  size_t at = dirLength;
  if (slash) out[at++] = separator;
  std::memcpy(out + at, name, std::strlen(name) + 1);
  return true;
}

}  // namespace

void playInTurn(const std::vector<std::string>& paths, char* currentPath, const FileLoopHooks& hooks) {
  for (const std::string& path : paths) {
    if (path.size() >= static_cast<size_t>(kPathBytes)) break;
    std::memcpy(currentPath, path.c_str(), path.size() + 1);
    if (hooks.play(currentPath) == 0) break;
    if (hooks.quitList() || hooks.quitProgram()) break;
  }
}

void playChosenFiles(const char* buffer, int fileOffset, char* currentPath, const FileLoopHooks& hooks) {
  const size_t firstLength = strnlen(buffer, kPathBytes);
  if (fileOffset < 0 || firstLength >= static_cast<size_t>(fileOffset)) {
    // One full path.
    if (currentPath != buffer) std::memmove(currentPath, buffer, firstLength + 1);
    hooks.play(currentPath);
    return;
  }
  // A multiple selection: copy the whole buffer aside, since currentPath is rewritten
  // for every file.
  std::vector<char> copy(buffer, buffer + kPathBytes);
  copy[kPathBytes - 1] = '\0';
  const char* dir = copy.data();
  std::vector<std::string> paths;
  size_t at = static_cast<size_t>(fileOffset);
  char joined[kPathBytes];
  while (at < static_cast<size_t>(kPathBytes) && copy[at] != '\0') {
    const char* name = &copy[at];
    at += strnlen(name, kPathBytes - at) + 1;
    if (!joinPath(dir, name, joined)) break;
    paths.emplace_back(joined);
  }
  playInTurn(paths, currentPath, hooks);
}

void runFileLoop(char* currentPath, const char* filePath, const FileLoopHooks& hooks,
                 const std::vector<std::string>& named) {
  if (!named.empty()) {
    playInTurn(named, currentPath, hooks);
    return;
  }
  if (currentPath[0] != '\0') {
    hooks.play(currentPath);
    return;
  }
  std::strncpy(currentPath, filePath, kPathBytes - 1);
  currentPath[kPathBytes - 1] = '\0';
  for (;;) {
    int fileOffset = 0;
    if (hooks.dialog(currentPath, fileOffset) != 1) return;
    playChosenFiles(currentPath, fileOffset, currentPath, hooks);
    if (hooks.quitProgram()) return;
  }
}

}  // namespace korvel

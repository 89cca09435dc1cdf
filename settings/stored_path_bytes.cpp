// Stored paths where the system names files by bytes (POSIX, the browser's file system):
// FILE_PATH holds the program's UTF-8 path as it is, so that any path the system can
// name comes back unchanged.
#include "settings/cp932.h"

namespace korvel {

bool storedPathFromUtf8(const char* utf8, std::string& out) {
  out = utf8;
  return true;
}

bool utf8FromStoredPath(const char* stored, std::string& out) {
  out = stored;
  return true;
}

}  // namespace korvel

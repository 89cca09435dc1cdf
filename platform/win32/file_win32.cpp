// Opening movie files on Windows, and the descriptor calls file.cpp reads them with,
// through the wide-character C runtime: UTF-8 paths become UTF-16, files open in binary
// mode (no CR LF or Ctrl-Z handling) and not inherited, and positions and sizes are 64-bit.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/file_descriptor.h"
#include "platform/win32/wide_text.h"

namespace korvel {

bool openFileRead(const char* path, FileHandle& file, const char** reason) {
  closeFile(file);
  const char* unused;
  if (reason == nullptr) reason = &unused;
  if (path == nullptr || path[0] == '\0') {
    *reason = std::strerror(ENOENT);
    return false;
  }
  const std::wstring wide = wideFromUtf8(path);
  if (wide.empty()) {
    *reason = std::strerror(ENOENT);
    return false;
  }
  const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct _stati64 info;
  if (::_fstati64(fd, &info) != 0) {
    *reason = std::strerror(errno);
    ::_close(fd);
    return false;
  }
  if ((info.st_mode & _S_IFREG) == 0) {
    *reason = (info.st_mode & _S_IFDIR) != 0 ? "is a folder" : "not a regular file";
    ::_close(fd);
    return false;
  }
  file.fd = fd;
  return true;
}

std::FILE* openStdioFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || path[0] == '\0') return nullptr;
  const std::wstring widePath = wideFromUtf8(path);
  const std::wstring wideMode = wideFromUtf8(mode);
  if (widePath.empty() || wideMode.empty()) return nullptr;
  return ::_wfopen(widePath.c_str(), wideMode.c_str());
}

namespace descriptor {

int64_t readSome(int fd, void* buffer, std::size_t bytes) {
  // _read takes an unsigned int count and returns an int.
  const std::size_t ask = bytes < static_cast<std::size_t>(INT_MAX) ? bytes : INT_MAX;
  return ::_read(fd, buffer, static_cast<unsigned>(ask));
}

int64_t seek(int fd, int64_t offset, int whence) { return ::_lseeki64(fd, offset, whence == 0 ? SEEK_SET : SEEK_CUR); }

int64_t size(int fd) {
  struct _stati64 info;
  if (::_fstati64(fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void close(int fd) { ::_close(fd); }

}  // namespace descriptor

}  // namespace korvel

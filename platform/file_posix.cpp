// Opening movie files on POSIX, and the descriptor calls file.cpp reads them with.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/file_descriptor.h"

namespace korvel {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO (pipe), not a regular file";
  if (S_ISCHR(mode)) return "a character device, not a regular file";
  if (S_ISBLK(mode)) return "a block device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

}  // namespace

bool openFileRead(const char* path, FileHandle& file, const char** reason) {
  closeFile(file);
  const char* unused;
  if (reason == nullptr) reason = &unused;
  if (path == nullptr || path[0] == '\0') {
    *reason = std::strerror(ENOENT);
    return false;
  }
  // O_NONBLOCK: opening a FIFO would wait for a writer and a terminal or device may
  // wait too; a regular file ignores the flag, and it is cleared again below.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    *reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *reason = kindOf(info.st_mode);
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd = fd;
  return true;
}

std::FILE* openStdioFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  return std::fopen(path, mode);
}

namespace descriptor {

int64_t readSome(int fd, void* buffer, std::size_t bytes) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, bytes);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int64_t seek(int fd, int64_t offset, int whence) { return ::lseek(fd, offset, whence == 0 ? SEEK_SET : SEEK_CUR); }

int64_t size(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void close(int fd) { ::close(fd); }

}  // namespace descriptor

}  // namespace korvel

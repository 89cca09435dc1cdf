#include "platform/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int64_t readFile(FileHandle& file, void* buffer, std::size_t bytes) {
  if (!file.isOpen()) return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t got = ::read(file.fd, out + done, bytes - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t seekFileTo(FileHandle& file, int64_t offset) {
  if (!file.isOpen() || offset < 0) return -1;
  return ::lseek(file.fd, offset, SEEK_SET);
}

int64_t seekFileBy(FileHandle& file, int64_t delta) {
  if (!file.isOpen()) return -1;
  return ::lseek(file.fd, delta, SEEK_CUR);
}

int64_t filePositionOf(FileHandle& file) { return seekFileBy(file, 0); }

int64_t fileLength(FileHandle& file) {
  if (!file.isOpen()) return -1;
  struct stat info;
  if (::fstat(file.fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void closeFile(FileHandle& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

std::FILE* openStdioFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace korvel

// Reads, seeks and sizes of movie files on a system's file descriptors.
#include "platform/file.h"

#include "platform/file_descriptor.h"

namespace korvel {

// Guards the descriptor calls: on a handle that is not open, reads, seeks and size queries give
// -1. readFile gathers partial reads until the count is met or the file ends; an error gives -1
// even when earlier bytes are already in the buffer. filePositionOf is a relative seek by 0.
int64_t readFile(FileHandle& file, void* buffer, std::size_t bytes) {
  if (!file.isOpen()) return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    const int64_t got = descriptor::readSome(file.fd, out + done, bytes - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t seekFileTo(FileHandle& file, int64_t offset) {
  if (!file.isOpen() || offset < 0) return -1;
  return descriptor::seek(file.fd, offset, 0);
}

int64_t seekFileBy(FileHandle& file, int64_t delta) {
  if (!file.isOpen()) return -1;
  return descriptor::seek(file.fd, delta, 1);
}

int64_t filePositionOf(FileHandle& file) { return seekFileBy(file, 0); }

int64_t fileLength(FileHandle& file) {
  if (!file.isOpen()) return -1;
  return descriptor::size(file.fd);
}

void closeFile(FileHandle& file) {
  if (file.fd >= 0) descriptor::close(file.fd);
  // Makes a second close do nothing; the system may meanwhile have given the old number to another
  // file.
  file.fd = -1;
}

}  // namespace korvel

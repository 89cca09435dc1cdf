// The system's calls on an open file descriptor, one form per system (file_posix.cpp,
// win32/file_win32.cpp). file.cpp builds the portable reads, seeks and sizes on them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel::descriptor {

// One read of at most bytes: the bytes read (0 at the end of the file), or -1 on an
// error. An interrupted read is tried again.
int64_t readSome(int fd, void* buffer, std::size_t bytes);
// whence 0: from the start, 1: from the current position. The new position, or -1.
int64_t seek(int fd, int64_t offset, int whence);
// The file's size in bytes, or -1.
int64_t size(int fd);
void close(int fd);

}  // namespace korvel::descriptor

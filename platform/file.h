// Read-only movie files.
//
// Reads loop over short reads; a read that delivers fewer bytes than asked has reached
// the end of the file. Positions are byte offsets from the file's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace korvel {

struct FileHandle {
  int fd = -1;
  bool isOpen() const { return fd >= 0; }
};

// Opens a regular file for reading (close-on-exec). false when the file cannot be
// opened or is not a regular file; then *reason (when given) says why: the system's text
// ("No such file or directory") or what the path names instead ("a FIFO, not a regular
// file"). The open never blocks, whatever the path names.
bool openFileRead(const char* path, FileHandle& file, const char** reason = nullptr);
// Bytes read (fewer than asked at the end of the file), or -1 on an error.
int64_t readFile(FileHandle& file, void* buffer, std::size_t bytes);
// Moves to offset (from the start); the new position, or -1.
int64_t seekFileTo(FileHandle& file, int64_t offset);
// Moves by delta from the current position; the new position, or -1.
int64_t seekFileBy(FileHandle& file, int64_t delta);
// The current position, or -1.
int64_t filePositionOf(FileHandle& file);
// The file's length in bytes, or -1.
int64_t fileLength(FileHandle& file);
// Closes the file if it is open; safe to call twice.
void closeFile(FileHandle& file);

// A standard stream on the file at path (UTF-8), opened with fopen's mode ("rb", "wb",
// "w", ...); nullptr when it cannot be opened.
std::FILE* openStdioFile(const char* path, const char* mode);

}  // namespace korvel

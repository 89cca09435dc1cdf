// The fuzzers' input as a file: the movie and configuration readers open paths, so each
// input is put into an anonymous memory file and named through /proc/self/fd. The file
// is a regular file, like a movie on disk, and disappears with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel::fuzz {

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace korvel::fuzz

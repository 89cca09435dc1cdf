// An input file of raw pictures opened for reading one picture at a time: a file by
// its name, or standard input ("-"), which is first copied into a temporary file so
// that its length is known before the first picture is coded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace korvel::tool {

struct PictureFile {
  std::FILE* file = nullptr;
  uint64_t bytes = 0;

  PictureFile() = default;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile();
};

// Opens path and finds its length; the file position is at its start. false, with
// "cannot read PATH: reason" on standard error, when it cannot be opened or read.
bool openPictureFile(const std::string& path, PictureFile& out);

}  // namespace korvel::tool

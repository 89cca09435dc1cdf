/*
 * Turns a path or standard input into a stream that can be rewound and whose byte length is known.
 * openPictureFile leaves the work to openPicturesOrFail and turns its failure into a message;
 * lengthOf measures the stream and rewinds it. PictureFile owns the handle from the moment it is
 * stored, so a failure halfway is cleaned up by its destructor.
 */
#include "tools/picture_file.h"
#include "platform/file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace korvel::tool {

PictureFile::~PictureFile() {
  if (file != nullptr && file != stdin) std::fclose(file);
}

namespace {

bool lengthOf(std::FILE* f, uint64_t& bytes) {
#ifdef _WIN32
  // The 64-bit calls are needed because long has 32 bits on Windows, which would limit fseek and
  // ftell to 2 GiB.
  if (_fseeki64(f, 0, SEEK_END) != 0) return false;
  const int64_t end = _ftelli64(f);
  if (end < 0 || _fseeki64(f, 0, SEEK_SET) != 0) return false;
#else
  if (fseeko(f, 0, SEEK_END) != 0) return false;
  const off_t end = ftello(f);
  if (end < 0 || fseeko(f, 0, SEEK_SET) != 0) return false;
#endif
  bytes = static_cast<uint64_t>(end);
  return true;
}

bool openPicturesOrFail(const std::string& path, PictureFile& out) {
  if (path != "-") {
    out.file = korvel::openStdioFile(path.c_str(), "rb");
    return out.file != nullptr && lengthOf(out.file, out.bytes);
  }
  // A file from tmpfile is removed when it is closed, so the destructor needs no extra step for
  // it.
  out.file = std::tmpfile();
  if (out.file == nullptr) return false;
  std::vector<uint8_t> buffer(1 << 16);
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0) {
    if (std::fwrite(buffer.data(), 1, got, out.file) != got) return false;
  }
  // fread returns 0 both at the end and on an error, so ferror tells them apart. The flush brings
  // out write errors still held in the buffer.
  return std::ferror(stdin) == 0 && std::fflush(out.file) == 0 && lengthOf(out.file, out.bytes);
}

}  // namespace

bool openPictureFile(const std::string& path, PictureFile& out) {
  if (openPicturesOrFail(path, out)) return true;
  std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), std::strerror(errno != 0 ? errno : EIO));
  return false;
}

}  // namespace korvel::tool

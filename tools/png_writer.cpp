/*
 * Turns raw pixels into PNG bytes by handing the shared encoder a zlib callback, then passes those
 * bytes to the atomic file writer.
 */
#include "tools/png_writer.h"

#include <zlib.h>

#include <cstdio>

#include "base/png_file.h"
#include "tools/atomic_output.h"

namespace korvel::tool {

namespace {

bool zlibCompress(const std::vector<uint8_t>& raw, std::vector<uint8_t>& packed) {
  // compress2 reads packedSize as the buffer's capacity and stores the used length back in it, so
  // the vector starts at the worst case and is cut down afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedSize);
  return true;
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  return korvel::encodePng(width, height, channels, pixels, zlibCompress);
}

bool writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  const std::vector<uint8_t> bytes = encodePng(width, height, channels, pixels);
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot write %s: no picture to encode\n", path.c_str());
    return false;
  }
  return writeFileAtomically(path, bytes);
}

}  // namespace korvel::tool

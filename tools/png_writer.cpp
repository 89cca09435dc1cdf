#include "tools/png_writer.h"

#include <zlib.h>

#include "base/png_file.h"

namespace korvel::tool {

namespace {

bool zlibCompress(const std::vector<uint8_t>& raw, std::vector<uint8_t>& packed) {
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedSize);
  return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  return writePngFile(path, width, height, channels, pixels, zlibCompress);
}

}  // namespace korvel::tool

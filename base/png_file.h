// PNG files of 8-bit RGB or RGBA pictures (no interlace, filter 0 on every row).
//
// The picture data is deflated by the compressor given, or kept in stored deflate
// blocks when none is given, so that an edition without zlib still writes valid files;
// the tool passes zlib's compressor.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// Packs raw into a zlib stream (header, deflate data, Adler-32); false on failure.
using PngCompressor = bool (*)(const std::vector<uint8_t>& raw, std::vector<uint8_t>& packed);

// The whole file. channels is 3 (RGB) or 4 (RGBA); pixels hold width * height *
// channels bytes. Empty when the arguments do not describe a picture.
std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                               PngCompressor compressor = nullptr);
}  // namespace korvel

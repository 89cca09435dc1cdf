// Writes 8-bit RGB or RGBA PNG files deflated by zlib (the format: base/png_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tool {

// The PNG file's bytes; channels is 3 (RGB) or 4 (RGBA); pixels hold
// width * height * channels bytes. Empty when the arguments do not fit.
std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);
// encodePng's bytes written to path (complete or not at all); false, with the reason on
// standard error, on failure.
bool writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);

}  // namespace korvel::tool

// Writes 8-bit RGB or RGBA PNG files, deflated by zlib (base/png_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tool {

// channels is 3 (RGB) or 4 (RGBA); pixels hold width * height * channels bytes.
bool writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);

}  // namespace korvel::tool

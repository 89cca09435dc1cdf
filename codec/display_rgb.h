// Display pixels (16-bit 5-6-5 or 5-5-5) as 8-bit RGB bytes, for pictures written to
// files: each component's top bits are repeated below it, so full intensity is 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

std::vector<uint8_t> rgb24FromDisplayPixels(const uint16_t* pixels, size_t count, int rgb555);

// The picture of width x height pixels scaled to outWidth x outHeight by taking, for
// each target pixel, the source pixel under its centre.
std::vector<uint16_t> scalePictureNearest(const uint16_t* pixels, uint32_t width, uint32_t height,
                                          uint32_t outWidth, uint32_t outHeight);

}  // namespace korvel

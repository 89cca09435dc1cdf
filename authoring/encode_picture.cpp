#include "authoring/encode_picture.h"

#include <algorithm>
#include <cstddef>

namespace korvel {

uint16_t storedFromRgb565(uint16_t v) {
  const uint32_t red = v >> 11;
  const uint32_t green = (v >> 5) & 63;
  const uint32_t blue = v & 31;
  return static_cast<uint16_t>(((green >> 1) << 11) | (red << 6) | (blue << 1) | (green & 1));
}

uint16_t rgb565FromStored(uint16_t p) {
  const uint32_t green = ((p >> 11) << 1) | (p & 1);
  const uint32_t red = (p >> 6) & 31;
  const uint32_t blue = (p >> 1) & 31;
  return static_cast<uint16_t>((red << 11) | (green << 5) | blue);
}

std::vector<uint16_t> storedPicture(const uint16_t* rgb565, uint32_t pixelCount) {
  std::vector<uint16_t> out(pixelCount);
  for (uint32_t i = 0; i < pixelCount; ++i) out[i] = storedFromRgb565(rgb565[i]);
  return out;
}

std::vector<uint16_t> lubPicture(const std::vector<uint16_t>& stored) {
  std::vector<uint16_t> out(stored);
  for (uint16_t& p : out) p = static_cast<uint16_t>(p & ~1u);
  return out;
}

std::vector<uint16_t> matchingCodes(const uint16_t* target, const uint16_t* previous, uint32_t width,
                                    uint32_t height, const RefBaseEntry* codes, uint16_t allowed) {
  const int64_t n = static_cast<int64_t>(width) * height;
  std::vector<uint16_t> match(static_cast<size_t>(n), 0);
  for (int k = 0; k < 16; ++k) {
    if ((allowed & (1u << k)) == 0) continue;
    const RefBaseEntry& c = codes[k];
    if (c.current == 0 && previous == nullptr) continue;
    // Positions are linear, as the decoders address them: a step past a row's end
    // continues in the neighbouring row.
    const int64_t offset = c.dx + static_cast<int64_t>(c.dy) * width;
    const uint16_t* source = c.current != 0 ? target : previous;
    // The positions whose named pixel is inside the picture (and, for a current-picture
    // code, already written): one range, so the loop needs no test per pixel.
    const int64_t low = std::max<int64_t>(0, -offset);
    const int64_t high = c.current != 0 ? (offset < 0 ? n : 0) : std::min<int64_t>(n, n - offset);
    const uint16_t bit = static_cast<uint16_t>(1u << k);
    if (high <= low) continue;
    uint16_t* m = match.data() + low;
    const uint16_t* from = source + (low + offset);
    const uint16_t* to = target + low;
    for (int64_t i = 0; i < high - low; ++i) m[i] = static_cast<uint16_t>(m[i] | (from[i] == to[i] ? bit : 0));
  }
  return match;
}

}  // namespace korvel

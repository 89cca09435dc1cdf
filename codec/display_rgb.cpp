/*
 * Unpacks 16-bit display pixels into R, G, B byte triples and resamples pictures by integer
 * arithmetic. The two functions are independent; both return a new vector and leave the source
 * untouched.
 */
#include "codec/display_rgb.h"

namespace korvel {

std::vector<uint8_t> rgb24FromDisplayPixels(const uint16_t* pixels, size_t count, int rgb555) {
  std::vector<uint8_t> out(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t r = rgb555 ? (p >> 10) & 31 : p >> 11;
    const uint32_t b = p & 31;
    uint32_t g;
    if (rgb555) {
      const uint32_t g5 = (p >> 5) & 31;
      g = (g5 << 3) | (g5 >> 2);
    } else {
      const uint32_t g6 = (p >> 5) & 63;
      // Six bits need only two repeated: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130.
      g = (g6 << 2) | (g6 >> 4);
    }
    out[3 * i] = static_cast<uint8_t>((r << 3) | (r >> 2));
    out[3 * i + 1] = static_cast<uint8_t>(g);
    out[3 * i + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
  }
  return out;
}

std::vector<uint16_t> scalePictureNearest(const uint16_t* pixels, uint32_t width, uint32_t height,
                                          uint32_t outWidth, uint32_t outHeight) {
  std::vector<uint16_t> out(static_cast<size_t>(outWidth) * outHeight);
  // An empty source yields a zero-filled picture of the requested size.
  if (width == 0 || height == 0) return out;
  for (uint32_t y = 0; y < outHeight; ++y) {
    // Height 4 to 2 takes rows 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3; the quotient stays below height.
    const uint64_t sy = (static_cast<uint64_t>(2 * y + 1) * height) / (2 * static_cast<uint64_t>(outHeight));
    const uint16_t* row = pixels + sy * width;
    for (uint32_t x = 0; x < outWidth; ++x) {
      const uint64_t sx = (static_cast<uint64_t>(2 * x + 1) * width) / (2 * static_cast<uint64_t>(outWidth));
      out[static_cast<size_t>(y) * outWidth + x] = row[sx];
    }
  }
  return out;
}

}  // namespace korvel

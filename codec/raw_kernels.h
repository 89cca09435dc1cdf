// Rows of raw pictures converted by arithmetic: the same bit moves as a PixelLut built
// for a layout, done on many pixels at once instead of one table load per pixel.
//
// Each form converts count stored pixels (two bytes each, first byte high) at in into
// display pixels at out, for rgb555 0 (5-6-5) or 1 (5-5-5). All forms give the same
// pixels as PixelLut[first byte + 256 x second byte] of a table built for that layout;
// convertRawFrame uses the widest form the processor offers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvel {

using RawRowKernel = void (*)(const uint8_t* in, uint16_t* out, std::size_t count, int32_t rgb555);

struct RawRowForm {
  const char* name;
  RawRowKernel convert;
};

// The forms this build and processor can run: the portable one first, then the wider
// ones (SSE2, AVX2 on x86).
std::span<const RawRowForm> rawRowForms();
// The widest of them.
RawRowKernel bestRawRowKernel();

}  // namespace korvel

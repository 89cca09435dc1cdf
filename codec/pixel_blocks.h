// Blocks of 16 display pixels, the unit of the compressed codecs' fast forms: a copy, a
// fill and a conversion of 16 stored pixels by bit moves. Plain loops of a fixed length,
// which compilers turn into a few wide loads and stores (SSE2 on x86-64, wasm SIMD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/frame_codecs.h"
#include "codec/stored_pixel.h"

namespace korvel {

constexpr std::size_t kBlockPixels = 16;

inline void copyBlock(uint16_t* out, const uint16_t* in) { std::memcpy(out, in, kBlockPixels * 2); }

inline void fillBlock(uint16_t* out, uint16_t value) {
  for (std::size_t j = 0; j < kBlockPixels; ++j) out[j] = value;
}

// 16 stored pixels (32 bytes at in) into display pixels of layout 0 (5-6-5) or 1 (5-5-5).
template <int Layout>
inline void convertBlock(const uint8_t* in, uint16_t* out) {
  uint16_t words[kBlockPixels];
  std::memcpy(words, in, sizeof words);
  for (std::size_t j = 0; j < kBlockPixels; ++j) out[j] = convertWord<Layout>(words[j]);
}

// 16 pixels at in into out: converted from stored pixels when convert is true, else
// copied as they are (display pixels). Both are computed and one is kept, without a
// branch.
template <int Layout>
inline void blendBlock(const uint8_t* in, uint16_t* out, bool convert) {
  uint16_t words[kBlockPixels];
  std::memcpy(words, in, sizeof words);
  const uint16_t keep = convert ? 0xFFFF : 0;
  for (std::size_t j = 0; j < kBlockPixels; ++j) {
    out[j] = static_cast<uint16_t>((convertWord<Layout>(words[j]) & keep) | (words[j] & ~keep));
  }
}

// Whether the fast forms may run on these pictures: a table built for a layout, and two
// separate pictures at least 2 pixels wide, so that every copy from the current picture
// names a pixel before the one being written (a fast form writes a few pixels ahead of
// its position and rewrites them before anything reads them).
inline bool fastFormFits(const CodecPictures& pictures, const RefOffsetTable& refs, const PixelLut& lut) {
  if (lut.layout != 0 && lut.layout != 1) return false;
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  const uintptr_t current = reinterpret_cast<uintptr_t>(pictures.current);
  const uintptr_t previous = reinterpret_cast<uintptr_t>(pictures.previous);
  const uintptr_t bytes = pixels * sizeof(uint16_t);
  if (!(current + bytes <= previous || previous + bytes <= current)) return false;
  for (unsigned k = 0; k < 16; ++k) {
    if (refs.current[k] != 0 && refs.offset[k] >= 0) return false;
  }
  return true;
}

}  // namespace korvel

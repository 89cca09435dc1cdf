// The pieces of the compressed codecs' fast forms, which work in blocks of 16 display
// pixels: a block copy, fill and conversion of stored pixels by bit moves (plain loops of a
// fixed length, which compilers turn into a few wide loads and stores: SSE2 on x86-64,
// wasm SIMD), a single stored pixel converted by two loads from byte tables, a window of
// literals converted ahead, each copy code's source as one address, and the test for
// pictures the fast forms can take.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/frame_codecs.h"
#include "codec/raw_kernels.h"
#include "codec/stored_pixel.h"

namespace korvel {

constexpr std::size_t kBlockPixels = 16;

inline void copyBlock(uint16_t* out, const uint16_t* in) { std::memcpy(out, in, kBlockPixels * 2); }

inline void fillBlock(uint16_t* out, uint16_t value) {
  for (std::size_t j = 0; j < kBlockPixels; ++j) out[j] = value;
}

// Count (8 or 16) stored pixels (2 x count bytes at in) into display pixels of layout 0
// (5-6-5) or 1 (5-5-5).
template <int Layout, std::size_t Count = kBlockPixels>
inline void convertBlock(const uint8_t* in, uint16_t* out) {
  uint16_t words[Count];
  std::memcpy(words, in, sizeof words);
  for (std::size_t j = 0; j < Count; ++j) out[j] = convertWord<Layout>(words[j]);
}

// A stored pixel converted one byte at a time: the bit moves of a layout move each bit on
// its own, so the display pixel is first[first byte] | second[second byte]. The second
// byte's bit 0 is left out: it is the sixth green bit, which 5-5-5 drops and which marks
// the end of a LUB literal run (converted cleared); codes that keep it add it themselves.
struct ByteConversion {
  uint16_t first[256];
  uint16_t second[256];
};

template <int Layout>
const ByteConversion& byteConversion() {
  static const ByteConversion tables = [] {
    ByteConversion t;
    for (uint32_t b = 0; b < 256; ++b) {
      t.first[b] = convertWord<Layout>(b);
      t.second[b] = convertWord<Layout>((b & 0xFEu) << 8);
    }
    return t;
  }();
  return tables;
}

// Eight code bytes read as one little-endian word hold 16 nibbles: bit 3 of each nibble
// of v that is 0, and no other bit.
constexpr uint64_t kAllNibbles = 0x8888888888888888ull;
inline uint64_t zeroNibbles(uint64_t v) {
  return ~(((v & 0x7777777777777777ull) + 0x7777777777777777ull) | v) & kAllNibbles;
}

// Literals converted ahead, a window of them at a time, by the widest raw row kernel the
// processor runs; a decoder takes them from here in order instead of converting each.
constexpr std::size_t kLiteralWindow = 512;

struct LiteralWindow {
  uint16_t pixels[kLiteralWindow];
  const uint8_t* base;  // the chunk bytes of pixels[0]
  const uint8_t* end;   // past the last chunk byte converted
  RawRowKernel convert = bestRawRowKernel();

  explicit LiteralWindow(const uint8_t* literal) : base(literal), end(literal) {}

  // Whether the 16 literals from literal on are converted, converting the window from
  // there when they are not; false when the chunk (ending at chunkEnd) holds fewer.
  bool hold(const uint8_t* literal, const uint8_t* chunkEnd, int32_t layout) {
    constexpr std::ptrdiff_t kBlockBytes = 2 * kBlockPixels;
    if (end - literal >= kBlockBytes) return true;
    if (chunkEnd - literal < kBlockBytes) return false;
    const std::size_t n = std::min(kLiteralWindow, static_cast<std::size_t>(chunkEnd - literal) / 2);
    convert(literal, pixels, n, layout);
    base = literal;
    end = literal + 2 * n;
    return true;
  }
};

// Per copy code, the address of the pixel it names for position 0 (kept as a number: it
// may lie before the picture), for one load per copied pixel. With holdLast, a copy of the
// pixel just written (offset -1 in the current picture) is marked isLast and loads the
// previous picture's pixel at the same place instead, which the decoder never keeps: it
// takes the last pixel it holds in a register, so that no load waits for the store just
// before it. Codes that are no copy (a literal) also load that harmless pixel.
struct BlockCopies {
  uintptr_t base[16];
  uint16_t isLast[16];  // 0xFFFF: the pixel just written
  bool block[16];       // 16 pixels from here may be copied at once: the previous picture,
                        // or 16 or more pixels back in the current one
  unsigned lastCode;    // the first code that copies the pixel just written, or 16

  const uint16_t* at(unsigned code, std::size_t pos) const {
    return reinterpret_cast<const uint16_t*>(base[code] + 2 * pos);
  }
  uint16_t pixel(unsigned code, std::size_t pos) const { return *at(code, pos); }
};

inline BlockCopies blockCopiesFor(const RefOffsetTable& refs, const CopySources& sources, bool holdLast) {
  BlockCopies copies;
  copies.lastCode = 16;
  for (unsigned k = 0; k < 16; ++k) {
    const bool isLast = refs.current[k] != 0 && refs.offset[k] == -1;
    if (isLast && copies.lastCode == 16) copies.lastCode = k;
    const bool last = holdLast && isLast;
    const int64_t step = last ? 0 : refs.offset[k];
    copies.base[k] = reinterpret_cast<uintptr_t>(sources.picture[last ? 0 : refs.current[k]]) +
                     static_cast<uintptr_t>(step * 2);
    copies.isLast[k] = last ? 0xFFFF : 0;
    copies.block[k] = refs.current[k] == 0 || refs.offset[k] <= -static_cast<int64_t>(kBlockPixels);
  }
  return copies;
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

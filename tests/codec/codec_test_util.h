// Helpers of the codec tests: an identity pixel table (a stored pixel's two bytes read
// back as the little-endian word), the tables built for the two layouts, chunk builders and picture buffers of the playback's
// size.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/frame_codecs.h"

namespace korvel::test {

inline const PixelLut& identityLut() {
  static PixelLut lut = [] {
    PixelLut l;
    for (uint32_t i = 0; i < 65536; ++i) l.entries[i] = static_cast<uint16_t>(i);
    return l;
  }();
  return lut;
}

// The table buildPixelLut fills for rgb555 0 (5-6-5) or 1 (5-5-5).
inline const PixelLut& layoutLut(int rgb555) {
  static PixelLut luts[2];
  static bool built = (buildPixelLut(luts[0], 0), buildPixelLut(luts[1], 1), true);
  (void)built;
  return luts[rgb555];
}

// The two bytes that the identity table turns into value.
inline void appendLiteral(std::vector<uint8_t>& chunk, uint16_t value) {
  chunk.push_back(static_cast<uint8_t>(value & 0xFF));
  chunk.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendU32(std::vector<uint8_t>& chunk, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(value >> shift));
}

// A run chunk from opcodes and the literal values they take.
inline std::vector<uint8_t> runChunk(const std::vector<uint8_t>& ops, const std::vector<uint16_t>& literals) {
  std::vector<uint8_t> chunk;
  appendU32(chunk, static_cast<uint32_t>(ops.size()));
  chunk.insert(chunk.end(), ops.begin(), ops.end());
  for (uint16_t v : literals) appendLiteral(chunk, v);
  return chunk;
}

// Current and previous pictures of width x height with the playback's 16 spare pixels.
struct TestPictures {
  uint32_t width, height;
  std::vector<uint16_t> current, previous;
  TestPictures(uint32_t w, uint32_t h, uint16_t currentFill = 0, uint16_t previousFill = 0)
      : width(w), height(h), current(w * h + 16, currentFill), previous(w * h + 16, previousFill) {}
  CodecPictures pictures() { return CodecPictures{current.data(), previous.data(), width, height}; }
  uint32_t size() const { return width * height; }
};

inline RefOffsetTable refsFor(ContainerKind container, uint32_t width) {
  RefOffsetTable refs;
  buildRefOffsets(refs, container, width);
  return refs;
}

}  // namespace korvel::test

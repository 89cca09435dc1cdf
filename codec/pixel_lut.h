// PixelLut: converts a stored movie pixel into a 16-bit display pixel with one load.
//
// Written by buildPixelLut at every playback setup, once the display's pixel layout is
// known and before the preview is decoded; read by the frame codecs on the main thread
// only. The reader thread never touches it.
//
// A stored pixel is two bytes, first byte high: green (upper 5 bits) in bits 15-11, red
// in 10-6, blue in 5-1 and the sixth, lowest green bit in bit 0. The table is indexed by
// the two bytes as they lie in memory read as a little-endian word (first byte + 256 x
// second byte), so it also undoes the byte order.
#pragma once

#include <cstdint>

namespace korvel {

struct PixelLut {
  uint16_t entries[65536];
  // The layout buildPixelLut filled the table for (0: 5-6-5, 1: 5-5-5), or -1 for a table
  // filled otherwise. Where it is known, the raw picture kernels compute the same bit
  // moves in wide registers instead of loading each pixel from the table.
  int32_t layout = -1;
};

extern PixelLut pixelLut;

// The table index of the stored pixel whose two bytes start at bytes.
inline uint32_t storedPixelIndex(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
}

// Fills every entry for the display layout: rgb555 0 is 5-6-5 (red 15-11, green 10-5,
// blue 4-0), 1 is 5-5-5 (bit 15 zero, red 14-10, green 9-5, blue 4-0; the sixth green
// bit is dropped). Pure bit moves, no scaling of the components.
void buildPixelLut(PixelLut& lut, int rgb555);
// Fills pixelLut.
void buildPixelLut(int rgb555);

}  // namespace korvel

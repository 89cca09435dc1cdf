/*
 * Fills the pixel table by working out all 65536 stored values for one display layout.
 */
#include "codec/pixel_lut.h"

namespace korvel {

PixelLut pixelLut;

void buildPixelLut(PixelLut& lut, int rgb555) {
  for (uint32_t index = 0; index < 65536; ++index) {
    // Bytes 0x12 0x34 give index 0x3412 and p 0x1234: green5 2, red 8, blue 26, so 0x409A in 5-6-5
    // or 0x205A in 5-5-5.
    const uint32_t p = ((index & 0xFF) << 8) | (index >> 8);  // first byte is the high one
    const uint32_t green5 = (p >> 11) & 0x1F;
    const uint32_t red = (p >> 6) & 0x1F;
    const uint32_t blue = (p >> 1) & 0x1F;
    const uint32_t greenLow = p & 1;
    uint32_t entry;
    if (rgb555 != 0) {
      entry = (red << 10) | (green5 << 5) | blue;
    } else {
      entry = (red << 11) | (green5 << 6) | (greenLow << 5) | blue;
    }
    lut.entries[index] = static_cast<uint16_t>(entry);
  }
  lut.layout = rgb555 != 0 ? 1 : 0;
}

void buildPixelLut(int rgb555) { buildPixelLut(pixelLut, rgb555); }

}  // namespace korvel

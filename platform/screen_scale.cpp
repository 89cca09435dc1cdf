/*
 * Scales a 16-bit picture into a centred rectangle of a 32-bit screen. The divisions and colour
 * conversions are done ahead: screenScale fixes which picture pixel each letterbox column and row
 * shows, and screenPalette converts all 65536 pixel values, which leaves drawScaled only lookups
 * and copies. A scale holds for the four sizes it was made from, and a palette for one set of
 * masks and one screen format.
 */
#include "platform/screen_scale.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

// Samples at the middle of target pixel i, hence 2 * i + 1 over 2 * count: 4 columns from 2 pixels
// take 0, 0, 1, 1. For i below count the result stays below span.
int32_t nearest(int64_t i, int64_t count, int64_t span) {
  return static_cast<int32_t>(((2 * i + 1) * span) / (2 * count));
}

// The channel under mask widened to 8 bits.
uint8_t channel(uint16_t pixel, uint32_t mask) {
  // Without a set bit the search for the lowest one below would not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const uint32_t v = (pixel & mask) >> shift;
  uint32_t wide = v << (8 - bits);
  // Fills the low bits with the channel's own top bits: five bits 10110 (22) become 10110000
  // (176), then 10110101 (181).
  for (int filled = bits; filled < 8; filled += bits) wide |= v << (8 - bits) >> filled;
  return static_cast<uint8_t>(wide);
}

}  // namespace

Letterbox letterbox(int32_t pw, int32_t ph, int32_t sw, int32_t sh) {
  Letterbox box;
  if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0) return box;
  // Cross-multiplying in 64 bits compares the aspects without rounding or overflow. 640x480 on
  // 1920x1080 compares 921600 with 691200, so the height is 1080, the width 1440 and x 240.
  if (int64_t{sw} * ph >= int64_t{sh} * pw) {  // the screen is wider: borders left and right
    box.height = sh;
    box.width = std::max<int32_t>(1, static_cast<int32_t>(int64_t{pw} * sh / ph));
  } else {
    box.width = sw;
    box.height = std::max<int32_t>(1, static_cast<int32_t>(int64_t{ph} * sw / pw));
  }
  box.x = (sw - box.width) / 2;
  box.y = (sh - box.height) / 2;
  return box;
}

std::vector<uint32_t> screenPalette(const PixelMasks& masks, uint32_t (*map)(uint8_t, uint8_t, uint8_t, void*),
                                    void* context) {
  std::vector<uint32_t> palette(65536);
  for (uint32_t p = 0; p < palette.size(); ++p) {
    const uint16_t pixel = static_cast<uint16_t>(p);
    palette[p] = map(channel(pixel, masks.red), channel(pixel, masks.green), channel(pixel, masks.blue), context);
  }
  return palette;
}

ScreenScale screenScale(int32_t pw, int32_t ph, int32_t sw, int32_t sh) {
  ScreenScale s;
  s.pictureWidth = pw;
  s.pictureHeight = ph;
  s.screenWidth = sw;
  s.screenHeight = sh;
  s.box = letterbox(pw, ph, sw, sh);
  s.columns.resize(static_cast<size_t>(s.box.width));
  for (int32_t x = 0; x < s.box.width; ++x) s.columns[x] = nearest(x, s.box.width, pw);
  s.rows.resize(static_cast<size_t>(s.box.height));
  for (int32_t y = 0; y < s.box.height; ++y) s.rows[y] = nearest(y, s.box.height, ph);
  return s;
}

void drawScaled(const uint16_t* picture, int32_t picturePitch, const ScreenScale& s, const uint32_t* palette,
                uint32_t* screen, int32_t screenPitch, bool borders) {
  const Letterbox& b = s.box;
  const uint32_t black = palette[0];
  if (borders) {
    for (int32_t y = 0; y < s.screenHeight; ++y) {
      uint32_t* row = screen + static_cast<size_t>(y) * screenPitch;
      if (y < b.y || y >= b.y + b.height) {
        std::fill(row, row + s.screenWidth, black);
      } else {
        std::fill(row, row + b.x, black);
        std::fill(row + b.x + b.width, row + s.screenWidth, black);
      }
    }
  }
  const uint32_t* previous = nullptr;
  int32_t previousRow = -1;
  for (int32_t y = 0; y < b.height; ++y) {
    uint32_t* out = screen + static_cast<size_t>(b.y + y) * screenPitch + b.x;
    // rows never decreases, so repeats are adjacent and the screen row just written can be copied;
    // the starting -1 matches no row, so the first is always looked up.
    if (s.rows[y] == previousRow) {
      std::memcpy(out, previous, static_cast<size_t>(b.width) * 4);
    } else {
      const uint16_t* in = picture + static_cast<size_t>(s.rows[y]) * picturePitch;
      for (int32_t x = 0; x < b.width; ++x) out[x] = palette[in[s.columns[x]]];
      previousRow = s.rows[y];
    }
    previous = out;
  }
}

}  // namespace korvel

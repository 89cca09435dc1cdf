// The letterbox that puts a display mode's picture on a real screen, the palette from
// 16-bit pixels to screen pixels, and the nearest-pixel drawing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/screen_scale.h"

namespace korvel {
namespace {

TEST(Letterbox, KeepsTheAspectCentredOnAnyScreen) {
  struct Case {
    int32_t pw, ph, sw, sh;
    Letterbox box;
  } cases[] = {
      {640, 480, 1280, 720, {160, 0, 960, 720}},    // borders left and right
      {320, 240, 1024, 768, {0, 0, 1024, 768}},     // same aspect: the whole screen
      {320, 240, 1280, 1024, {0, 32, 1280, 960}},   // borders above and below
      {1280, 1024, 320, 240, {10, 0, 300, 240}},    // a mode larger than the screen
      {1, 1000, 640, 480, {319, 0, 1, 480}},        // never narrower than one pixel
      {640, 480, 640, 480, {0, 0, 640, 480}},
      {0, 480, 640, 480, {0, 0, 0, 0}},             // nothing to show
      {640, 480, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Letterbox b = letterbox(c.pw, c.ph, c.sw, c.sh);
    EXPECT_EQ(b.x, c.box.x) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
    EXPECT_EQ(b.y, c.box.y) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
    EXPECT_EQ(b.width, c.box.width) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
    EXPECT_EQ(b.height, c.box.height) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
  }
}

uint32_t packRgb(uint8_t r, uint8_t g, uint8_t b, void*) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }

TEST(ScreenPalette, WidensEachChannelToFullIntensity) {
  const std::vector<uint32_t> p565 = screenPalette(PixelMasks{0xF800, 0x07E0, 0x001F}, packRgb, nullptr);
  EXPECT_EQ(p565[0x0000], 0x000000u);
  EXPECT_EQ(p565[0xFFFF], 0xFFFFFFu);
  EXPECT_EQ(p565[0xF800], 0xFF0000u);
  EXPECT_EQ(p565[0x07E0], 0x00FF00u);
  EXPECT_EQ(p565[0x001F], 0x0000FFu);
  EXPECT_EQ(p565[0x8410], 0x848284u);  // 16, 32, 16: the top bits repeated below
  const std::vector<uint32_t> p555 = screenPalette(PixelMasks{0x7C00, 0x03E0, 0x001F}, packRgb, nullptr);
  EXPECT_EQ(p555[0x7FFF], 0xFFFFFFu);
  EXPECT_EQ(p555[0x03E0], 0x00FF00u);
  EXPECT_EQ(p555[0x8000], 0x000000u);  // the unused top bit
}

// A 2 × 2 picture on a 6 × 4 screen: a 4 × 4 letterbox at x = 1, each pixel twice as
// wide and high, black columns either side; without borders they are left as they were.
TEST(DrawScaled, NearestPixelsInTheLetterboxAndBlackAround) {
  const uint16_t picture[] = {1, 2, 3, 4};
  std::vector<uint32_t> palette(65536);
  for (uint32_t i = 0; i < palette.size(); ++i) palette[i] = i + 100;  // black is 100
  const ScreenScale scale = screenScale(2, 2, 6, 4);
  std::vector<uint32_t> screen(6 * 4, 7);
  drawScaled(picture, 2, scale, palette.data(), screen.data(), 6, true);
  const std::vector<uint32_t> expected = {
      100, 101, 101, 102, 102, 100,
      100, 101, 101, 102, 102, 100,
      100, 103, 103, 104, 104, 100,
      100, 103, 103, 104, 104, 100,
  };
  EXPECT_EQ(screen, expected);
  std::fill(screen.begin(), screen.end(), 7);
  drawScaled(picture, 2, scale, palette.data(), screen.data(), 6, false);
  EXPECT_EQ(screen[0], 7u);
  EXPECT_EQ(screen[5], 7u);
  EXPECT_EQ(screen[1], 101u);
  EXPECT_EQ(screen[6 * 3 + 4], 104u);
}

}  // namespace
}  // namespace korvel

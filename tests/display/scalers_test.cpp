#include <gtest/gtest.h>

#include <vector>

#include "display/frame_scalers.h"

namespace korvel {
namespace {

struct Channels {
  int r, g, b;
};

Channels channels(uint16_t p, int32_t rgb555) {
  if (rgb555) return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
  return {(p >> 11) & 31, (p >> 5) & 63, p & 31};
}

struct BlendCase {
  const char* name;
  int32_t rgb555;
  uint16_t x, y;
  int which;  // 0: (x + 3y) / 4, 1: (3x + y) / 4, 2: (x + y) / 2
  Channels expected;
};

const BlendCase kBlends[] = {
    {"565 quarter towards white", 0, 0x0000, 0xFFFF, 0, {23, 47, 23}},
    {"565 quarter towards black", 0, 0x0000, 0xFFFF, 1, {8, 16, 8}},
    {"565 half", 0, 0x0000, 0xFFFF, 2, {16, 32, 16}},
    {"555 quarter towards white", 1, 0x0000, 0x7FFF, 0, {23, 23, 23}},
    {"555 half", 1, 0x0000, 0x7FFF, 2, {16, 16, 16}},
    // Channels do not carry into each other: full red and blue with empty green.
    {"565 carries stay in channel", 0, 0xF81F, 0xF81F, 0, {31, 0, 31}},
};

TEST(BlendTest, RoundsEachChannelHalfUp) {
  for (const BlendCase& c : kBlends) {
    uint16_t got = c.which == 0   ? blendQuarter(c.x, c.y, c.rgb555)
                   : c.which == 1 ? blendQuarter(c.y, c.x, c.rgb555)
                                  : blendHalf(c.x, c.y, c.rgb555);
    Channels ch = channels(got, c.rgb555);
    EXPECT_EQ(ch.r, c.expected.r) << c.name;
    EXPECT_EQ(ch.g, c.expected.g) << c.name;
    EXPECT_EQ(ch.b, c.expected.b) << c.name;
  }
  // 5-5-5: a blend clears bit 15 even when both inputs have it.
  EXPECT_EQ(blendHalf(0xFFFF, 0xFFFF, 1) & 0x8000, 0);
}

// Rows are written into a guarded buffer: the pixel past count on every row must stay.
constexpr uint16_t kUntouched = 0xBEEF;

struct RowCase {
  int32_t zoom;
  int32_t sourcePixels;
  int32_t count;  // (zoom × source × 5) / 4
};

const RowCase kRows[] = {{1, 128, 160}, {2, 128, 320}, {3, 128, 480}, {1, 127, 158},
                         {2, 127, 317}, {3, 127, 476}, {1, 1, 1},     {3, 2, 7}};

TEST(ScaleRowTest, WritesExactlyCountPixelsOnEachRow) {
  for (const RowCase& c : kRows) {
    // The source is as long as the row needs and no longer, so a read past it shows
    // under the address sanitizer.
    std::vector<uint16_t> source(c.sourcePixels);
    for (int32_t i = 0; i < c.sourcePixels; ++i) source[i] = static_cast<uint16_t>(0x1000 + i);
    const int32_t pitch = c.count + 3;
    std::vector<uint16_t> target(static_cast<size_t>(pitch) * 4, kUntouched);
    if (c.zoom == 1) scaleRow1x(source.data(), target.data(), c.count, 0);
    if (c.zoom == 2) scaleRow2x(source.data(), target.data(), c.count, pitch, 0);
    if (c.zoom == 3) scaleRow3x(source.data(), target.data(), c.count, pitch, 0);
    for (int32_t row = 0; row < 4; ++row) {
      for (int32_t i = 0; i < pitch; ++i) {
        const bool written = row < c.zoom && i < c.count;
        if (written) {
          EXPECT_NE(target[row * pitch + i], kUntouched) << "zoom " << c.zoom << " row " << row << " pixel " << i;
          EXPECT_EQ(target[row * pitch + i], target[i]) << "rows differ, zoom " << c.zoom;
        } else {
          EXPECT_EQ(target[row * pitch + i], kUntouched) << "zoom " << c.zoom << " row " << row << " pixel " << i;
        }
      }
    }
    // The last source pixel is copied as the row's last target pixel when the row
    // ends on a whole group.
    if (c.sourcePixels % 4 == 0 && c.zoom != 2) {
      EXPECT_EQ(target[c.count - 1], source[c.sourcePixels - 1]) << "zoom " << c.zoom;
    }
  }
}

TEST(ScaleRowTest, GroupPatterns) {
  const uint16_t s[4] = {0x0000, 0xFFFF, 0x0841, 0xF800};
  auto q = [](uint16_t x, uint16_t y) { return blendQuarter(x, y, 0); };
  auto h = [](uint16_t x, uint16_t y) { return blendHalf(x, y, 0); };
  uint16_t t1[5];
  scaleRow1x(s, t1, 5, 0);
  const uint16_t e1[5] = {s[0], q(s[0], s[1]), h(s[1], s[2]), q(s[3], s[2]), s[3]};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t1[i], e1[i]) << "1x pixel " << i;

  uint16_t t2[10];
  scaleRow2x(s, t2, 5, 5, 0);
  const uint16_t e2[5] = {s[0], s[0], h(s[0], s[1]), s[1], s[1]};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t2[i], e2[i]) << "2x pixel " << i;
    EXPECT_EQ(t2[5 + i], e2[i]) << "2x second row pixel " << i;
  }

  uint16_t t3[45];
  scaleRow3x(s, t3, 15, 15, 0);
  const uint16_t e3[15] = {s[0], s[0], s[0], q(s[1], s[0]), s[1], s[1], s[1], h(s[1], s[2]),
                           s[2], s[2], s[2], q(s[3], s[2]), s[3], s[3], s[3]};
  for (int i = 0; i < 15; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(t3[r * 15 + i], e3[i]) << "3x row " << r << " pixel " << i;
}

TEST(ScaleRowTest, OddRowEndsWithPartialGroup) {
  std::vector<uint16_t> source(127);
  for (int i = 0; i < 127; ++i) source[i] = static_cast<uint16_t>(i * 0x0421 + 7);
  std::vector<uint16_t> target(158);
  scaleRow1x(source.data(), target.data(), 158, 0);
  // 31 whole groups take 124 source pixels; the rest are s0, (s0 + 3 s1) / 4, (s1 + s2) / 2
  // of the last three.
  EXPECT_EQ(target[155], source[124]);
  EXPECT_EQ(target[156], blendQuarter(source[124], source[125], 0));
  EXPECT_EQ(target[157], blendHalf(source[125], source[126], 0));
}

TEST(ScaleFrameTest, ZoomTwoFillsTwoRowsPerSourceRow) {
  const uint32_t w = 8, h = 3;
  std::vector<uint16_t> source(w * h);
  for (uint32_t i = 0; i < w * h; ++i) source[i] = static_cast<uint16_t>(0x100 * (i / w + 1));
  DisplayLayout layout{20, 6, 2, 1, 1};
  const int32_t pitch = 30;
  std::vector<uint16_t> target(pitch * 10, 0);
  scaleFrame(source.data(), w, h, target.data(), pitch, layout, 2, 0);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < pitch; ++x) {
      const bool inside = y >= 1 && y < 7 && x >= 2 && x < 22;
      const uint16_t want = inside ? static_cast<uint16_t>(0x100 * ((y - 1) / 2 + 1)) : 0;
      ASSERT_EQ(target[y * pitch + x], want) << x << "," << y;
    }
  }
}

TEST(ScaleFrameTest, CellThatDoesNotMatchTheZoomIsNotDrawn) {
  std::vector<uint16_t> source(16, 0x1234);
  std::vector<uint16_t> target(100, 0);
  // A zoom of 4 or a cell that is not (scale × width × 5) / 4 wide would read past
  // the source rows: nothing is drawn.
  scaleFrame(source.data(), 4, 4, target.data(), 10, DisplayLayout{5, 4, 0, 0, 1}, 4, 0);
  scaleFrame(source.data(), 4, 4, target.data(), 10, DisplayLayout{6, 4, 0, 0, 1}, 1, 0);
  for (uint16_t p : target) EXPECT_EQ(p, 0);
}

}  // namespace
}  // namespace korvel

/*
 * Exercises the copy, stretch, fill and flip operations of the memory display through its
 * DisplayOps table and compares the resulting pixels with computed ones. SetUp gives each test a
 * reset display with a primary surface, one back buffer and a small plain surface. The helpers
 * fill and read unlock what they lock, because a surface left locked would make a later lock or
 * flip report busy. Drawing is checked on the surface itself, while the flip test looks at the
 * visible picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/memory/display_memory.h"

namespace korvel {
namespace {

// One memory display of 24 × 16 with a plain surface, filled with distinct pixels.
class SurfacesTest : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 24, kH = 16;
  const DisplayOps& ops = *memoryDisplayOps();
  DisplayObject* object = nullptr;
  DisplaySurface* primary = nullptr;
  DisplaySurface* plain = nullptr;

  void SetUp() override {
    resetMemoryDisplay();
    ASSERT_EQ(ops.create(&object), 0);
    ASSERT_EQ(ops.setDisplayMode(object, kW, kH, 16), 0);
    SurfaceRequest p;
    p.backBufferCount = 1;
    ASSERT_EQ(ops.createSurface(object, p, &primary), 0);
    SurfaceRequest o;
    o.kind = kSurfaceOffscreen;
    o.width = 5;
    o.height = 4;
    ASSERT_EQ(ops.createSurface(object, o, &plain), 0);
  }
  void TearDown() override { ops.releaseObject(object); }

  // The pitch is in bytes but px steps in 16-bit pixels, so it is halved; rows are then addressed
  // correctly even if they are stored wider than w.
  std::vector<uint16_t> read(DisplaySurface* s, int32_t w, int32_t h) {
    uint16_t* px = nullptr;
    int32_t pitchBytes = 0;
    EXPECT_EQ(ops.lock(s, &px, &pitchBytes), 0);
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) out.push_back(px[y * (pitchBytes / 2) + x]);
    ops.unlock(s);
    return out;
  }
  // Rows start 64 apart, so values stay distinct for widths up to 64: with base 1, pixel (3, 2)
  // holds 1 + 128 + 3 = 132. A misplaced pixel therefore shows up in a comparison.
  void fill(DisplaySurface* s, int32_t w, int32_t h, uint16_t base) {
    uint16_t* px = nullptr;
    int32_t pitchBytes = 0;
    ASSERT_EQ(ops.lock(s, &px, &pitchBytes), 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) px[y * (pitchBytes / 2) + x] = static_cast<uint16_t>(base + y * 64 + x);
    ops.unlock(s);
  }
};

TEST_F(SurfacesTest, OverlappingCopyReadsTheSourceBeforeWriting) {
  struct Case {
    DisplayRect source;
    int32_t x, y;
  };
  // The shifts go right, left, down, up and along the four diagonals, then onto itself, so no
  // single copying order suits them all. In the first case column 6 must receive the old column 3,
  // which a plain left-to-right copy would already have overwritten with column 0.
  const Case cases[] = {
      {{0, 0, 10, 8}, 3, 0},  {{3, 0, 13, 8}, 0, 0},  {{0, 0, 10, 8}, 0, 3}, {{0, 3, 10, 11}, 0, 0},
      {{2, 2, 12, 10}, 5, 6}, {{5, 6, 15, 14}, 2, 2}, {{2, 6, 12, 14}, 5, 2}, {{5, 2, 15, 10}, 2, 6},
      {{0, 0, 24, 16}, 0, 0},
  };
  for (const Case& c : cases) {
    fill(primary, kW, kH, 1);
    const std::vector<uint16_t> before = read(primary, kW, kH);
    std::vector<uint16_t> want = before;
    for (int32_t y = c.source.top; y < c.source.bottom; ++y)
      for (int32_t x = c.source.left; x < c.source.right; ++x)
        want[(c.y + y - c.source.top) * kW + c.x + x - c.source.left] = before[y * kW + x];
    ASSERT_EQ(ops.bltFast(primary, c.x, c.y, primary, c.source), 0);
    EXPECT_TRUE(read(primary, kW, kH) == want) << "to " << c.x << "," << c.y;
  }
}

TEST_F(SurfacesTest, StretchMapsEdgesOntoEdges) {
  fill(plain, 5, 4, 0x100);
  for (const DisplayRect& t : {DisplayRect{0, 0, 5, 4}, DisplayRect{1, 2, 23, 15}, DisplayRect{3, 3, 6, 5},
                               DisplayRect{0, 0, 24, 16}, DisplayRect{7, 1, 8, 2}}) {
    // The source values start at 0x100, so a zero afterwards marks a pixel the stretch did not
    // touch.
    ops.colorFill(primary, 0);
    ASSERT_EQ(ops.blt(primary, t, plain, DisplayRect{0, 0, 5, 4}), 0);
    const std::vector<uint16_t> got = read(primary, kW, kH);
    const std::vector<uint16_t> src = read(plain, 5, 4);
    auto at = [&](int32_t x, int32_t y) { return got[y * kW + x]; };
    const int32_t tw = t.right - t.left, th = t.bottom - t.top;
    // Enlarged or copied, the corners are the source's corners; made smaller, each
    // target pixel takes the source pixel under its centre.
    if (tw >= 5 && th >= 4) {
      EXPECT_EQ(at(t.left, t.top), src[0]);
      EXPECT_EQ(at(t.right - 1, t.top), src[4]);
      EXPECT_EQ(at(t.left, t.bottom - 1), src[15]);
      EXPECT_EQ(at(t.right - 1, t.bottom - 1), src[19]);
    }
    // Columns never go backwards, and only the target rectangle is written.
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const bool inside = x >= t.left && x < t.right && y >= t.top && y < t.bottom;
        if (!inside) {
          ASSERT_EQ(at(x, y), 0) << x << "," << y;
        } else if (x > t.left) {
          // Source values grow by one per column, so a smaller value than the left neighbour's
          // would mean a step back in the source.
          ASSERT_GE(at(x, y), at(x - 1, y));
        }
      }
    // For 5 × 4 onto 3 × 2, the first column's centre is 0.5 * 5 / 3 = 0.83, column 0, and the
    // last is 2.5 * 5 / 3 = 4.17, column 4. The row centres fall on 1 and 3.
    if (tw == 3 && th == 2) {
      EXPECT_EQ(at(3, 3), src[1 * 5 + 0]);
      EXPECT_EQ(at(5, 4), src[3 * 5 + 4]);
    }
  }
}

TEST_F(SurfacesTest, RectanglesOutsideTheSurfaceAreRefusedAndDrawNothing) {
  ops.colorFill(primary, 0);
  // Columns 20 to 24 would be needed, one past the last column, 23.
  EXPECT_NE(ops.bltFast(primary, 20, 0, plain, DisplayRect{0, 0, 5, 4}), 0);
  EXPECT_NE(ops.bltFast(primary, -1, 0, plain, DisplayRect{0, 0, 5, 4}), 0);
  EXPECT_NE(ops.bltFast(primary, 0, 0, plain, DisplayRect{0, 0, 6, 4}), 0);
  EXPECT_NE(ops.blt(primary, DisplayRect{0, 0, 25, 4}, plain, DisplayRect{0, 0, 5, 4}), 0);
  // Left equals right here, so an empty target counts as an error, not as a successful copy of
  // nothing.
  EXPECT_NE(ops.blt(primary, DisplayRect{3, 0, 3, 4}, plain, DisplayRect{0, 0, 5, 4}), 0);
  for (uint16_t p : read(primary, kW, kH)) EXPECT_EQ(p, 0);
}

TEST_F(SurfacesTest, FlipShowsTheBackBufferAndLockedSurfacesAreBusy) {
  DisplaySurface* back = nullptr;
  ASSERT_EQ(ops.getAttachedSurface(primary, &back), 0);
  ops.colorFill(back, 0x1234);
  std::vector<uint16_t> seen(kW * kH);
  ops.readVisiblePicture(object, seen.data());
  EXPECT_EQ(seen[0], 0);
  uint16_t* px = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(ops.lock(back, &px, &pitch), 0);
  EXPECT_EQ(ops.lock(back, &px, &pitch), kDisplayBusy);
  // The lock is on the back buffer, yet it also blocks the flip of the primary; the flip succeeds
  // only after the unlock below.
  EXPECT_EQ(ops.flip(primary), kDisplayBusy);
  ops.unlock(back);
  ASSERT_EQ(ops.flip(primary), 0);
  ops.readVisiblePicture(object, seen.data());
  EXPECT_EQ(seen[0], 0x1234);
  EXPECT_EQ(seen[kW * kH - 1], 0x1234);
  // A plain surface is not flippable.
  EXPECT_NE(ops.flip(plain), 0);
}

}  // namespace
}  // namespace korvel

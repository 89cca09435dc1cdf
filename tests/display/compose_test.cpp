/*
 * Checks what reaches the visible screen when a frame is scaled into a grid of cells, by reading
 * pixels back and by counting the logged drawing calls. Each test opens a display from a
 * DisplaySetup, shows frames of known content and compares the result with the shared
 * displayLayout. Tests that try several setups close the display before opening the next, because
 * the layout and the call log belong to the display now open. The cases cover stretched and
 * software scaling, the cascade of older frames, the overlay and benchmark mode.
 */
#include <string>

#include "display_fixture.h"

namespace korvel {
namespace {

struct PlacementCase {
  const char* name;
  DisplaySetup setup;
  DisplayLayout expected;
};

// Fields not passed here, the frame height among them, keep the defaults of DisplaySetup.
DisplaySetup setupOf(uint32_t width, uint32_t wideSource, int32_t scale, int32_t n, int32_t wide, int32_t w,
                     int32_t h) {
  DisplaySetup s;
  s.width = width;
  s.wideSource = wideSource;
  s.scale = scale;
  s.gridSide = n;
  s.wide = wide;
  s.screenW = w;
  s.screenH = h;
  return s;
}

// In stretched_zoom_2 a 128 pixel frame doubles to 256 and is centred at (640 - 256) / 2 = 192.
// With wideSource set the width first grows by 5/4, so software_zoom_2 gives 160 * 2 = 320. A grid
// too large for the screen shrinks its cells to fit: three across 640 get 213 pixels each.
const PlacementCase kPlacements[] = {
    {"stretched_zoom_2", setupOf(128, 0, 2, 1, 0, 640, 480), {256, 240, 192, 120, 0}},
    {"software_zoom_2", setupOf(128, 1, 2, 1, 0, 640, 480), {320, 240, 160, 120, 1}},
    {"stretched_zoom_4", setupOf(128, 1, 4, 1, 0, 800, 600), {640, 480, 80, 60, 0}},
    {"squeezed_grid_of_2", setupOf(128, 1, 3, 2, 0, 640, 480), {320, 240, 0, 0, 0}},
    {"wide_grid_of_3", setupOf(128, 1, 1, 3, 1, 640, 480), {213, 160, 0, 0, 0}},
    {"software_odd_width", setupOf(127, 1, 1, 1, 0, 320, 240), {158, 120, 81, 60, 1}},
    {"software_grid_of_2_zoom_3", setupOf(128, 1, 3, 2, 0, 960, 720), {480, 360, 0, 0, 1}},
};

class PlacementTest : public DisplayTest, public ::testing::WithParamInterface<PlacementCase> {};

// The frame lands widened and zoomed in the first cell, every other cell is a copy of
// it, and nothing outside the grid is drawn.
TEST_P(PlacementTest, FrameFillsEveryCellAndNothingElse) {
  const PlacementCase& c = GetParam();
  setUp(c.setup);
  const DisplayLayout& l = displayLayout;
  // These are fatal checks because the loops below index the screen with the layout's numbers.
  ASSERT_EQ(l.copyWidth, c.expected.copyWidth);
  ASSERT_EQ(l.copyHeight, c.expected.copyHeight);
  ASSERT_EQ(l.originX, c.expected.originX);
  ASSERT_EQ(l.originY, c.expected.originY);
  ASSERT_EQ(l.softwareScale, c.expected.softwareScale);
  const uint32_t w = c.setup.width, h = c.setup.height;
  const std::vector<uint16_t> frame = patternFrame(w, h);
  showFrame(frame);
  const std::vector<uint16_t> screen = visible();
  const int32_t sw = c.setup.screenW, n = c.setup.gridSide;
  auto at = [&](int32_t x, int32_t y) { return screen[static_cast<size_t>(y) * sw + x]; };

  // The first cell: with the row scalers exactly what they write into plain memory;
  // stretched, its corners and edges are the frame's.
  if (l.softwareScale == 1) {
    std::vector<uint16_t> cell(static_cast<size_t>(l.copyWidth) * l.copyHeight);
    DisplayLayout local{l.copyWidth, l.copyHeight, 0, 0, 1};
    // The reference comes from the same scaler, drawn at the origin with a pitch of one cell. This
    // checks where the cell lands, not the scaler's own arithmetic.
    scaleFrame(frame.data(), w, h, cell.data(), l.copyWidth, local, c.setup.scale, 0);
    for (int32_t y = 0; y < l.copyHeight; ++y)
      for (int32_t x = 0; x < l.copyWidth; ++x)
        ASSERT_EQ(at(l.originX + x, l.originY + y), cell[y * l.copyWidth + x]) << x << "," << y;
  } else {
    // Only the four corners are compared, since the pixels between them depend on how the stretch
    // samples the frame.
    const int32_t right = l.originX + l.copyWidth - 1, bottom = l.originY + l.copyHeight - 1;
    EXPECT_EQ(at(l.originX, l.originY), frame[0]);
    EXPECT_EQ(at(right, l.originY), frame[w - 1]);
    EXPECT_EQ(at(l.originX, bottom), frame[(h - 1) * w]);
    EXPECT_EQ(at(right, bottom), frame[h * w - 1]);
  }
  for (int32_t y = 0; y < c.setup.screenH; ++y) {
    for (int32_t x = 0; x < sw; ++x) {
      const int32_t gx = x - l.originX, gy = y - l.originY;
      const bool inGrid = gx >= 0 && gy >= 0 && gx < n * l.copyWidth && gy < n * l.copyHeight;
      if (!inGrid) {
        ASSERT_EQ(at(x, y), 0) << "outside the grid at " << x << "," << y;
      } else {
        // Zero stands for undrawn here, so the pattern frame must not contain a zero pixel.
        ASSERT_NE(at(x, y), 0) << "undrawn at " << x << "," << y;
        // The remainder maps a pixel to its place in the first cell: with cells 320 wide, gx = 330
        // is compared with column 10.
        ASSERT_EQ(at(x, y), at(l.originX + gx % l.copyWidth, l.originY + gy % l.copyHeight)) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

int32_t countBlits(const char* name, bool fills) {
  int32_t n = 0;
  // The prefix test separates colour fills from picture copies, as both are logged under the same
  // call name.
  for (const DisplayCall& c : displayCallLog())
    if (c.name == name && (c.detail.rfind("fill", 0) == 0) == fills) ++n;
  return n;
}

TEST_F(DisplayTest, CopiesAndSleepsPerComposition) {
  struct Case {
    int32_t n, cascade, bltWait, overlay, stretch;
    int32_t bltFast, blt, sleeps;
  };
  // Without a cascade the grid takes 2 * (N - 1) BltFast calls, 4 for N = 3 and 10 for N = 6, not
  // one per cell; the cascade adds one. With bltWait set, the expected sleeps equal the BltFast
  // calls, and a lone Blt adds none.
  const Case cases[] = {
      {1, 0, 1, 0, 1, 0, 1, 0},  {1, 0, 0, 0, 0, 0, 0, 0},  {3, 0, 0, 0, 1, 4, 1, 0},
      {3, 0, 1, 0, 0, 4, 0, 4},  {3, 1, 0, 0, 1, 5, 1, 0},  {3, 1, 1, 0, 1, 5, 1, 5},
      {6, 1, 0, 0, 1, 11, 1, 0}, {6, 0, 0, 0, 1, 10, 1, 0}, {3, 0, 0, 1, 1, 4, 0, 0},
      // A cascade setting of 2 (only the command line gives it) runs the cascade too.
      {3, 2, 0, 0, 1, 5, 1, 0},
  };
  for (const Case& c : cases) {
    closeDisplay();
    DisplaySetup s;
    s.wideSource = 0;
    s.gridSide = c.n;
    s.cascade = c.cascade;
    s.bltWait = c.bltWait;
    s.overlay = c.overlay;
    setUp(s);
    // The counter is cleared and the fake clock installed only after setup, so just the sleeps of
    // this one composition are counted.
    FakeClock::sleeps = 0;
    setClockForTests(&FakeClock::ops);
    composeScreen(0, c.stretch);
    setClockForTests(nullptr);
    SCOPED_TRACE(testing::Message() << "N " << c.n << " cascade " << c.cascade << " bltWait " << c.bltWait
                                    << " overlay " << c.overlay);
    EXPECT_EQ(displayCallCount("BltFast"), c.bltFast);
    EXPECT_EQ(countBlits("Blt", false), c.blt);
    EXPECT_EQ(FakeClock::sleeps, c.sleeps);
  }
}

// Frames of one colour each: colour k + 1 for frame k, the preview 100.
std::vector<uint16_t> cellColours(int32_t n) {
  const std::vector<uint16_t> screen = [] {
    int32_t w = 0, h = 0;
    visiblePictureSize(&w, &h);
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    readVisiblePicture(out.data());
    return out;
  }();
  int32_t w = 0, h = 0;
  visiblePictureSize(&w, &h);
  const DisplayLayout& l = displayLayout;
  std::vector<uint16_t> colours;
  for (int32_t k = 0; k < n * n; ++k) {
    // Each cell is sampled at its centre, row by row: for n = 3, k = 5 is column 2 of row 1.
    const int32_t x = l.originX + (k % n) * l.copyWidth + l.copyWidth / 2;
    const int32_t y = l.originY + (k / n) * l.copyHeight + l.copyHeight / 2;
    colours.push_back(screen[static_cast<size_t>(y) * w + x]);
  }
  return colours;
}

TEST_F(DisplayTest, CascadeShowsOlderFramesDownTheGrid) {
  struct Case {
    int32_t overlay, wideSource;
  };
  for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{1, 0}}) {
    closeDisplay();
    DisplaySetup s;
    s.gridSide = 3;
    s.cascade = 1;
    s.overlay = c.overlay;
    s.wideSource = c.wideSource;
    setUp(s);
    SCOPED_TRACE(testing::Message() << "overlay " << c.overlay << " software " << displayLayout.softwareScale);
    showFrame(uniformFrame(128, 120, 100), 1);
    EXPECT_EQ(cellColours(3), std::vector<uint16_t>(9, 100)) << "the preview fills every copy";
    for (uint16_t k = 0; k < 3; ++k) showFrame(uniformFrame(128, 120, k + 1));
    // Three frames in, the newest is in cell 0 and the cells not yet reached by a frame still show
    // the preview.
    EXPECT_EQ(cellColours(3), (std::vector<uint16_t>{3, 2, 1, 100, 100, 100, 100, 100, 100}));
    for (uint16_t k = 3; k < 9; ++k) showFrame(uniformFrame(128, 120, k + 1));
    // After nine frames copy k shows frame 8 - k: copy 8 is eight frames older.
    EXPECT_EQ(cellColours(3), (std::vector<uint16_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  }
}

TEST_F(DisplayTest, BenchmarkCascadeOnOneSurfaceMatchesFlipMode) {
  for (int32_t n : {2, 3, 6}) {
    // Index 0 holds the flip mode pictures and index 1 the benchmark ones, captured after every
    // frame so that a difference is pinned to the frame where it starts.
    std::vector<std::vector<uint16_t>> pictures[2];
    for (int32_t bench = 0; bench < 2; ++bench) {
      closeDisplay();
      DisplaySetup s;
      s.screenW = 800;
      s.screenH = 720;
      s.gridSide = n;
      s.cascade = 1;
      s.benchMode = bench;
      s.wideSource = 0;
      setUp(s);
      showFrame(patternFrame(128, 120, 99), 1);
      for (uint32_t k = 0; k < 8; ++k) {
        showFrame(patternFrame(128, 120, k));
        pictures[bench].push_back(visible());
      }
    }
    // The benchmark setup ran last, so this log is its own.
    EXPECT_EQ(displayCallCount("Flip"), 0) << "benchmark mode never flips";
    for (size_t k = 0; k < pictures[0].size(); ++k)
      EXPECT_TRUE(pictures[0][k] == pictures[1][k]) << "N " << n << " frame " << k;
  }
}

TEST_F(DisplayTest, OverlayComposesOnTheOverlayAndNeverStretches) {
  DisplaySetup s;
  s.overlay = 1;
  s.gridSide = 2;
  s.scale = 2;
  s.wideSource = 0;
  setUp(s);
  const std::vector<uint16_t> frame = patternFrame(128, 120);
  showFrame(frame);
  EXPECT_EQ(countBlits("Blt", false), 0);
  for (const DisplayCall& c : displayCallLog())
    if (c.name == "BltFast") {
      EXPECT_EQ(c.surface, 3) << "the overlay's back buffer";
    }
  // The 256 × 240 overlay is shown twice as large at (64, 0).
  const std::vector<uint16_t> screen = visible();
  for (int32_t cell = 0; cell < 4; ++cell) {
    for (int32_t y : {0, 57, 119}) {
      for (int32_t x : {0, 64, 127}) {
        // A 128 × 120 cell covers 256 × 240 on screen, so cell 1 starts at x = 64 + 256 = 320. The
        // doubling comes from showing the overlay enlarged.
        const int32_t sx = 64 + (cell % 2) * 256 + 2 * x, sy = (cell / 2) * 240 + 2 * y;
        EXPECT_EQ(screen[sy * 640 + sx], frame[y * 128 + x]) << "cell " << cell << " " << x << "," << y;
        // The diagonal neighbour belongs to the same doubled pixel.
        EXPECT_EQ(screen[(sy + 1) * 640 + sx + 1], frame[y * 128 + x]);
      }
    }
  }
  // Columns 63 and 576 = 64 + 512 lie just outside the overlay on either side and must stay black.
  EXPECT_EQ(screen[63], 0);
  EXPECT_EQ(screen[576], 0);
}

TEST_F(DisplayTest, BenchmarkPresentsNothing) {
  DisplaySetup s;
  s.benchMode = 1;
  setUp(s);
  presentScreen();
  EXPECT_EQ(displayCallCount("Flip"), 0);
}

}  // namespace
}  // namespace korvel

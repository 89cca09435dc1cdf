/*
 * Checks the layout arithmetic alone, with no display opened: settings and a movie go into the
 * two-argument computeLayout, and the returned copy size, origin and software scaling flag are
 * compared with a table. A final test calls it twice in a row to show that one movie's result does
 * not affect the next.
 */
#include <gtest/gtest.h>

#include "display/display_layout.h"

namespace korvel {
namespace {

struct LayoutCase {
  const char* name;
  uint32_t width, height, wideSource;
  int32_t scale, gridSide, wide, overlay, screenW, screenH;
  // In order: copy width and height, origin x and y, software scaling flag.
  DisplayLayout expected;
};

// A wide source is stretched by 5/4, rounded down: 127 × 5 / 4 gives 158, and the origin centres
// it at (320 - 158) / 2 = 81. A grid too large for the screen shares it out instead: three columns
// on 640 get 213 each, which leaves one pixel column over.
const LayoutCase kCases[] = {
    {"narrow source zoom 2", 128, 120, 0, 2, 1, 0, 0, 640, 480, {256, 240, 192, 120, 0}},
    {"wide source zoom 2", 128, 120, 1, 2, 1, 0, 0, 640, 480, {320, 240, 160, 120, 1}},
    {"zoom 4 is stretched", 128, 120, 1, 4, 1, 0, 0, 800, 600, {640, 480, 80, 60, 0}},
    {"grid squeezed to the screen", 128, 120, 1, 3, 2, 0, 0, 640, 480, {320, 240, 0, 0, 0}},
    {"wide grid of 3 leaves a column", 128, 120, 1, 1, 3, 1, 0, 640, 480, {213, 160, 0, 0, 0}},
    {"odd width widened", 127, 120, 1, 1, 1, 0, 0, 320, 240, {158, 120, 81, 60, 1}},
    {"overlay never scales in software", 128, 120, 1, 1, 1, 0, 1, 320, 240, {160, 120, 80, 60, 0}},
    {"zoom 0 gives empty copies", 128, 120, 1, 0, 1, 0, 0, 320, 240, {0, 0, 160, 120, 1}},
    {"huge zoom is clamped, no overflow", 128, 120, 1, 2000000000, 1, 0, 0, 320, 240, {320, 240, 0, 0, 0}},
};

// GoogleTest finds this by argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, MatchesExpectedGrid) {
  const LayoutCase& c = GetParam();
  PlayerSettings settings;
  settings.scale = c.scale;
  settings.gridSide = c.gridSide;
  settings.wide = c.wide;
  settings.overlay = c.overlay;
  settings.screenWidth = c.screenW;
  settings.screenHeight = c.screenH;
  MovieInfo movie;
  movie.width = c.width;
  movie.height = c.height;
  movie.wideSource = c.wideSource;
  DisplayLayout got = computeLayout(settings, movie);
  EXPECT_EQ(got.copyWidth, c.expected.copyWidth);
  EXPECT_EQ(got.copyHeight, c.expected.copyHeight);
  EXPECT_EQ(got.originX, c.expected.originX);
  EXPECT_EQ(got.originY, c.expected.originY);
  EXPECT_EQ(got.softwareScale, c.expected.softwareScale);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names allow no spaces or commas, so "zoom 4 is stretched"
                           // becomes zoom_4_is_stretched; names must stay distinct after this.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(LayoutTest, NothingCarriesOverBetweenMovies) {
  PlayerSettings settings;
  settings.scale = 2;
  settings.screenWidth = 640;
  settings.screenHeight = 480;
  MovieInfo wideMovie;
  wideMovie.width = 128;
  wideMovie.height = 120;
  wideMovie.wideSource = 1;
  // Copied so that the two movies differ in wideSource alone.
  MovieInfo narrowMovie = wideMovie;
  narrowMovie.wideSource = 0;
  // The wide movie goes first: a flag of 1 left over from it would show in the narrow result.
  EXPECT_EQ(computeLayout(settings, wideMovie).softwareScale, 1);
  EXPECT_EQ(computeLayout(settings, narrowMovie).softwareScale, 0);
}

}  // namespace
}  // namespace korvel

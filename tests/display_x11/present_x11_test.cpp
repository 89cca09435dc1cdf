#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "display/compose.h"
#include "display/display_device.h"
#include "display/display_layout.h"
#include "display/frame_scalers.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/window.h"
#include "settings/player_settings.h"
#include "support/xvfb_session.h"
#include "editions/linux/linux_backends.h"
#include "platform/sdl/sdl_backend.h"

namespace korvel {
namespace {

// Quadrants of one colour each, so that the widening's blends leave them unchanged.
constexpr uint16_t kQuadrant[4] = {0xF800, 0x07E0, 0x001F, 0x8410};

std::vector<uint16_t> quadrantFrame() {
  std::vector<uint16_t> f(128 * 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 128; ++x) f[y * 128 + x] = kQuadrant[(y / 60) * 2 + x / 64];
  return f;
}

// The screen through the SDL backend: a 640 × 480 mode on a 1280 × 720 X screen is
// scaled 1.5 times onto 960 × 720 at x = 160, black left and right of it.
TEST(PresentX11Test, KnownPictureLandsLetterboxedOnTheXScreen) {
  XvfbSession x("1280x720x24");
  if (!x.started()) GTEST_SKIP() << "no Xvfb";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", x.display().c_str(), 1);

  useWindowOps(sdlWindowOps());

  Window* window = windowCreate();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(windowHasDisplay(window));
  EXPECT_STREQ(windowVideoDriver(window), "x11");
  ASSERT_EQ(windowShowFullScreen(window), 1);
  int32_t ww = 0, wh = 0;
  windowSize(window, &ww, &wh);
  EXPECT_EQ(ww, 1280);
  EXPECT_EQ(wh, 720);
  windowShowCursor(window, false);
  useDisplayOps(chooseLinuxDisplay(window));
  ASSERT_STREQ(displayOps().name, "sdl");

  resetSettings(playerSettings);
  playerSettings.screenWidth = 640;
  playerSettings.screenHeight = 480;
  playerSettings.scale = 2;
  playerSettings.gridSide = 2;
  theMovie.info.width = 128;
  theMovie.info.height = 120;
  theMovie.info.wideSource = 1;
  computeLayout();
  ASSERT_EQ(displayLayout.softwareScale, 1);
  ASSERT_EQ(openDisplay(window), 1) << lastError();
  ASSERT_EQ(createSurfaces(128, 120), 1) << lastError();
  ASSERT_EQ(detectPixelFormat(), 1) << lastError();
  ASSERT_EQ(prepareSurfaces(), 1);
  assignSurfaceRoles();

  std::vector<uint16_t> frame = quadrantFrame();
  for (int i = 0; i < 3; ++i) {  // both buffers hold the picture, and the server has drawn it
    scaleFrame(frame.data());
    composeScreen(0, 0);
    presentScreen();
    sleepMs(100);
  }
  std::vector<uint16_t> seen(640 * 480);
  ASSERT_EQ(readVisiblePicture(seen.data()), 1);
  EXPECT_EQ(seen[0], kQuadrant[0]);
  EXPECT_EQ(seen[479 * 640 + 639], kQuadrant[3]);

  const std::string png = testOutputDir() + "/display_x11_present.png";
  const std::string rgb = testOutputDir() + "/display_x11_present.rgb";
  const char* shot[] = {"import", "-window", "root", png.c_str(), nullptr};
  ASSERT_EQ(runWithDisplay(x.display(), shot), 0);
  const std::string rgbArg = "rgb:" + rgb;
  const char* conv[] = {"convert", png.c_str(), "-depth", "8", rgbArg.c_str(), nullptr};
  ASSERT_EQ(runWithDisplay("", conv), 0);
  std::ifstream in(rgb, std::ios::binary);
  std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(rgb.c_str());  // the PNG is the artefact kept
  ASSERT_EQ(pixels.size(), 1280u * 720u * 3u);
  auto screen = [&](int sx, int sy) { return &pixels[(static_cast<size_t>(sy) * 1280 + sx) * 3]; };

  // Each cell, each quadrant: its centre in the mode's pixels, then on the X screen.
  for (int cell = 0; cell < 4; ++cell) {
    for (int q = 0; q < 4; ++q) {
      const int lx = (cell % 2) * 320 + (32 + 64 * (q % 2)) * 5 / 2;
      const int ly = (cell / 2) * 240 + (30 + 60 * (q / 2)) * 2;
      const int sx = 160 + lx * 3 / 2, sy = ly * 3 / 2;
      const unsigned char* p = screen(sx, sy);
      const uint16_t c = kQuadrant[q];
      // The X screen holds 8 bits a channel; cut back to 5-6-5 they are the picture's.
      EXPECT_EQ(p[0] >> 3, (c >> 11) & 31) << "cell " << cell << " quadrant " << q << " at " << sx << "," << sy;
      EXPECT_EQ(p[1] >> 2, (c >> 5) & 63) << "cell " << cell << " quadrant " << q;
      EXPECT_EQ(p[2] >> 3, c & 31) << "cell " << cell << " quadrant " << q;
    }
  }
  for (int sy : {0, 360, 719}) {
    for (int sx : {0, 80, 159, 1120, 1279}) {
      const unsigned char* p = screen(sx, sy);
      EXPECT_EQ(p[0] + p[1] + p[2], 0) << "border at " << sx << "," << sy;
    }
  }
  // The picture's edges reach the letterbox's edges.
  EXPECT_NE(screen(160, 0)[0], 0);
  EXPECT_NE(screen(1119, 719)[0] + screen(1119, 719)[1] + screen(1119, 719)[2], 0);

  closeDisplay();
  windowShowCursor(window, true);
  windowHide(window);
  windowDestroy(window);
}

}  // namespace
}  // namespace korvel

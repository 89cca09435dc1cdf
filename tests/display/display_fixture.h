// A playback's display over the memory backend: settings, a movie size, the setup in
// the playback's order, and helpers that draw a frame the way the frame step does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/last_error.h"
#include "display/compose.h"
#include "display/display_device.h"
#include "display/display_layout.h"
#include "display/frame_scalers.h"
#include "display/surface_lock.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/memory/display_memory.h"
#include "settings/player_settings.h"

namespace korvel {

struct DisplaySetup {
  uint32_t width = 128, height = 120, wideSource = 1;
  int32_t screenW = 640, screenH = 480, scale = 1, gridSide = 1;
  int32_t wide = 0, overlay = 0, cascade = 0, bltWait = 0, benchMode = 0;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useDisplayOps(memoryDisplayOps());
    resetMemoryDisplay();
    resetSettings(playerSettings);
    clearLastError();
  }
  void TearDown() override {
    closeDisplay();
    resetMemoryDisplay();
  }

  // The settings, the movie and the layout; no display call yet.
  void configure(const DisplaySetup& s) {
    playerSettings.screenWidth = s.screenW;
    playerSettings.screenHeight = s.screenH;
    playerSettings.scale = s.scale;
    playerSettings.gridSide = s.gridSide;
    playerSettings.wide = s.wide;
    playerSettings.overlay = s.overlay;
    playerSettings.cascade = s.cascade;
    playerSettings.bltWait = s.bltWait;
    playerSettings.benchMode = s.benchMode;
    theMovie.info.width = s.width;
    theMovie.info.height = s.height;
    theMovie.info.wideSource = s.wideSource;
    computeLayout();
  }

  // The display steps of a playback's setup, in order; 1 when all succeed.
  int openAll() {
    if (!openDisplay(nullptr)) return 0;
    if (!createSurfaces(theMovie.info.width, theMovie.info.height)) return 0;
    if (!detectPixelFormat()) return 0;
    if (!prepareSurfaces()) return 0;
    assignSurfaceRoles();
    return 1;
  }

  void setUp(const DisplaySetup& s) {
    configure(s);
    ASSERT_EQ(openAll(), 1) << (lastError() ? lastError() : "");
    clearDisplayCallLog();
  }

  // Draws one frame as the frame step does (scalers or frame surface and stretch),
  // composes and presents it.
  void showFrame(const std::vector<uint16_t>& frame, int32_t preview = 0) {
    if (displayLayout.softwareScale == 1) {
      scaleFrame(frame.data());
      composeScreen(preview, 0);
    } else {
      uint16_t* pixels = nullptr;
      int32_t pitch = 0;
      ASSERT_TRUE(lockRetrying(frameSurfaceLocker(), &pixels, &pitch));
      for (uint32_t y = 0; y < theMovie.info.height; ++y)
        for (uint32_t x = 0; x < theMovie.info.width; ++x)
          pixels[y * pitch + x] = frame[y * theMovie.info.width + x];
      unlockFrameSurface();
      composeScreen(preview, 1);
    }
    presentScreen();
  }

  std::vector<uint16_t> visible() {
    int32_t w = 0, h = 0;
    visiblePictureSize(&w, &h);
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    EXPECT_EQ(readVisiblePicture(out.data()), 1);
    return out;
  }
};

// A test clock: every sleep moves the ticks on by its length.
struct FakeClock {
  static inline uint32_t now = 0;
  static inline int32_t sleeps = 0;
  static uint32_t ticks() { return now; }
  static void sleep(uint32_t ms) {
    now += ms;
    ++sleeps;
  }
  static constexpr ClockOps ops{ticks, sleep};
};

// A picture whose every pixel differs from its neighbours and is never 0.
inline std::vector<uint16_t> patternFrame(uint32_t width, uint32_t height, uint32_t seed = 0) {
  std::vector<uint16_t> f(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      f[y * width + x] = static_cast<uint16_t>(((x * 0x0841u + y * 0x1234u + seed * 0x2F1u) & 0xFFFEu) | 1u);
  return f;
}

inline std::vector<uint16_t> uniformFrame(uint32_t width, uint32_t height, uint16_t colour) {
  return std::vector<uint16_t>(static_cast<size_t>(width) * height, colour);
}

}  // namespace korvel

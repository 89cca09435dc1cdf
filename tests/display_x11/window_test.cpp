#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/memory/memory_backend.h"
#include "base/last_error.h"
#include "display/display_device.h"
#include "platform/display.h"
#include "platform/window.h"
#include "resources/app_icon.h"
#include "settings/player_settings.h"
#include "editions/linux/linux_backends.h"

namespace korvel {
namespace {

// The offscreen driver is no display unless a test asks for it; the dummy driver is a
// display without a screen: the program picks the memory backend there, and the SDL
// backend, when chosen, presents on it like anywhere else.
TEST(WindowTest, DriversWithoutAScreen) {
  struct Case {
    const char* driver;
    const char* allowOffscreen;
    bool display;
    const char* backend;
  };
  const Case cases[] = {
      {"offscreen", nullptr, false, "memory"},
      {"offscreen", "1", true, "sdl"},
      {"dummy", nullptr, true, "memory"},
  };
  for (const Case& c : cases) {
    setenv("SDL_VIDEODRIVER", c.driver, 1);
    if (c.allowOffscreen) {
      setenv("KORVEL_ALLOW_OFFSCREEN", c.allowOffscreen, 1);
    } else {
      unsetenv("KORVEL_ALLOW_OFFSCREEN");
    }
    SCOPED_TRACE(c.driver);
    useWindowOps(sdlWindowOps());
    Window* window = windowCreate();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowHasDisplay(window), c.display);
    EXPECT_EQ(windowShowFullScreen(window), 1);
    const std::vector<uint8_t> icon = appIconRgba(32);
    EXPECT_EQ(windowSetIcon(window, icon.data(), 32, 32), 1);
    EXPECT_EQ(windowSetIcon(window, icon.data(), 0, 32), 0);
    EXPECT_STREQ(chooseLinuxDisplay(window)->name, c.backend);
    useDisplayOps(c.display ? sdlDisplayOps() : memoryDisplayOps());

    resetSettings(playerSettings);
    playerSettings.screenWidth = 320;
    playerSettings.screenHeight = 240;
    ASSERT_EQ(openDisplay(window), 1) << lastError();
    ASSERT_EQ(createSurfaces(128, 120), 1) << lastError();
    ASSERT_EQ(detectPixelFormat(), 1);
    ASSERT_EQ(prepareSurfaces(), 1);
    assignSurfaceRoles();
    clearSurface(displayDevice.drawSurface);
    EXPECT_EQ(displayOps().flip(displayDevice.primarySurface), 0);
    std::vector<uint16_t> seen(320 * 240, 1);
    EXPECT_EQ(readVisiblePicture(seen.data()), 1);
    EXPECT_EQ(seen[0], 0);
    closeDisplay();
    windowHide(window);
    windowDestroy(window);
  }
  unsetenv("KORVEL_ALLOW_OFFSCREEN");
  useDisplayOps(nullptr);
}

// A headless window keeps every operation harmless; the SDL backend refuses to bind to it.
TEST(WindowTest, SdlBackendNeedsAWindowWithADisplay) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  useWindowOps(sdlWindowOps());
  Window* window = windowCreate();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(windowHasDisplay(window));
  useDisplayOps(sdlDisplayOps());
  clearLastError();
  EXPECT_EQ(openDisplay(window), 0);
  EXPECT_STREQ(lastError(), "DirectDraw SetCooperativeLevel error");
  closeDisplay();
  windowDestroy(window);
  useDisplayOps(nullptr);
}

}  // namespace
}  // namespace korvel

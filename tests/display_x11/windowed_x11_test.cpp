// The desktop window through the SDL backend under a window manager: fitted to the
// desktop, titled, resizable with the picture letterboxed at any size, and toggled to
// full screen and back to its last size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/last_error.h"
#include "display/display_device.h"
#include "editions/linux/linux_backends.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"
#include "settings/player_settings.h"
#include "support/test_files.h"
#include "support/xdnd_drop.h"
#include "support/xvfb_session.h"

namespace korvel {
namespace {


void pumpFor(int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    while (events().peek()) events().take();
    sleepMs(10);
  }
}

struct Size {
  int32_t w = 0, h = 0;
};
Size sizeOf(Window* window) {
  Size s;
  windowSize(window, &s.w, &s.h);
  return s;
}

TEST(WindowedX11Test, FitsResizesLetterboxesAndTogglesFullScreen) {
  if (!XvfbSession::installed()) GTEST_SKIP() << "no Xvfb";
  XvfbSession x("1024x768x24");
  if (!x.started()) GTEST_SKIP() << x.reason();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", x.display().c_str(), 1);
  // The test's window manager keeps normal windows over the whole screen (it is made
  // for small devices) and leaves dialogs at the size they ask for.
  setenv("SDL_X11_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", 1);
  useWindowOps(sdlWindowOps());
  useEventOps(sdlEventOps());
  Window* window = windowCreate();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(windowHasDisplay(window));

  // Larger than the desktop: shrunk with its aspect kept.
  struct Fit {
    int32_t w, h, wantW, wantH;
  };
  // Larger than the desktop: shrunk with its aspect kept (within the pixels the window
  // manager's frame takes) to fit; smaller: as asked.
  for (const Fit& f : {Fit{2048, 512, 1024, 256}, Fit{512, 2048, 192, 768}, Fit{640, 480, 640, 480}}) {
    ASSERT_EQ(windowShowWindowed(window, f.w, f.h), 1);
    pumpFor(200);
    EXPECT_FALSE(windowIsFullScreen(window));
    const Size s = sizeOf(window);
    EXPECT_LE(s.w, f.wantW) << f.w << "x" << f.h;
    EXPECT_LE(s.h, f.wantH) << f.w << "x" << f.h;
    EXPECT_GE(s.w, f.wantW - 8) << f.w << "x" << f.h;
    EXPECT_GE(s.h, f.wantH - 24) << f.w << "x" << f.h;
    EXPECT_NEAR(static_cast<double>(s.w) / s.h, static_cast<double>(f.w) / f.h, 0.04 * f.w / f.h);
  }
  // A picture of 320 x 240 in the window, then the window resized by the user.
  useDisplayOps(chooseLinuxDisplay(window));
  resetSettings(playerSettings);
  playerSettings.screenWidth = 320;
  playerSettings.screenHeight = 240;
  ASSERT_EQ(openDisplay(window), 1) << lastError();
  ASSERT_EQ(createSurfaces(128, 120), 1) << lastError();
  ASSERT_EQ(detectPixelFormat(), 1);
  ASSERT_EQ(prepareSurfaces(), 1);
  assignSurfaceRoles();
  ASSERT_EQ(displayOps().colorFill(displayDevice.drawSurface, 0xFFFF), 0);
  ASSERT_EQ(displayOps().flip(displayDevice.primarySurface), 0);
  ASSERT_EQ(displayOps().colorFill(displayDevice.drawSurface, 0xFFFF), 0);
  ASSERT_EQ(displayOps().flip(displayDevice.primarySurface), 0);

  // The title as the window manager reads it (_NET_WM_NAME, UTF-8), non-ASCII and all.
  windowSetTitle(window, "windowed test \u2014 0:01.0 / 0:02.0");
  std::string wid;
  for (int i = 0; i < 40 && wid.empty(); ++i) {
    pumpFor(50);
    const std::string tree = test::commandOutput("xwininfo -root -tree");
    const size_t at = tree.find("\"windowed test \u2014 0:01.0 / 0:02.0\"");
    if (at == std::string::npos) continue;
    const size_t line = tree.rfind('\n', at) + 1;
    wid = tree.substr(tree.find_first_not_of(' ', line), tree.find(' ', tree.find_first_not_of(' ', line)) -
                                                            tree.find_first_not_of(' ', line));
  }
  ASSERT_FALSE(wid.empty());
  EXPECT_NE(test::commandOutput("xprop -id " + wid + " _NET_WM_NAME").find("\"windowed test \u2014 0:01.0 / 0:02.0\""),
            std::string::npos);

  ASSERT_EQ(std::system(("xdotool windowsize --sync " + wid + " 800 300").c_str()), 0);
  pumpFor(200);
  EXPECT_EQ(sizeOf(window).w, 800);
  EXPECT_EQ(sizeOf(window).h, 300);
  refreshVisiblePicture();
  pumpFor(200);
  const std::string png = testOutputDir() + "/windowed_letterbox.png";
  ASSERT_EQ(std::system(("import -display " + x.display() + " -window " + wid + " " + png).c_str()), 0);
  const std::string rgb = test::commandOutput("convert " + png + " -depth 8 rgb:-");
  ASSERT_EQ(rgb.size(), 800u * 300u * 3u);
  // The picture 400 x 300 in the middle, black on either side.
  auto white = [&](int px, int py) {
    const size_t at = (static_cast<size_t>(py) * 800 + px) * 3;
    return static_cast<uint8_t>(rgb[at]) + static_cast<uint8_t>(rgb[at + 1]) + static_cast<uint8_t>(rgb[at + 2]);
  };
  for (const int px : {0, 100, 199, 600, 799}) EXPECT_EQ(white(px, 150), 0) << px;
  for (const int px : {200, 400, 599}) EXPECT_GT(white(px, 150), 700) << px;
  EXPECT_GT(white(400, 0), 700);
  EXPECT_GT(white(400, 299), 700);

  // Full screen and back to the size the user gave it.
  ASSERT_EQ(windowSetFullScreen(window, true), 1);
  pumpFor(200);
  EXPECT_TRUE(windowIsFullScreen(window));
  EXPECT_EQ(sizeOf(window).w, 1024);
  EXPECT_EQ(sizeOf(window).h, 768);
  ASSERT_EQ(windowSetFullScreen(window, false), 1);
  pumpFor(300);
  EXPECT_FALSE(windowIsFullScreen(window));
  EXPECT_EQ(sizeOf(window).w, 800);
  EXPECT_EQ(sizeOf(window).h, 300);

  // The window controls' input: a double click is its two presses and then the
  // DoubleClick, the wheel gives steps, each key its kind.
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + wid + " mousemove --window " + wid +
                         " 400 150 sleep 0.2 click --repeat 2 --delay 60 1 click 4 click 5 key Left Right Up Down "
                         "comma period 9 0 m f s Escape space q x")
                            .c_str()),
            0);
  std::vector<std::string> seen;
  const std::vector<std::string> wanted = {"left", "left", "double", "wheel 1", "wheel -1", "key 4", "key 5", "key 6",
                                           "key 7", "key 8", "key 9", "key 10", "key 11", "key 12", "key 13",
                                           "key 14", "key 1", "key 2", "key 3", "key 0"};
  for (int i = 0; i < 300 && seen.size() < wanted.size(); ++i) {
    while (events().peek()) {
      const Event e = events().take();
      if (e.kind == EventKind::LeftButton) seen.push_back("left");
      if (e.kind == EventKind::DoubleClick) seen.push_back("double");
      if (e.kind == EventKind::Wheel) seen.push_back("wheel " + std::to_string(e.steps));
      if (e.kind == EventKind::KeyDown) seen.push_back("key " + std::to_string(static_cast<int>(e.key)));
    }
    sleepMs(10);
  }
  EXPECT_EQ(seen, wanted);

  // Two files dropped on the window arrive in order, blanks and all.
  const std::vector<std::string> files = {"/tmp/a movie.lub", "/tmp/b%.qem"};
  bool dropDone = false;
  std::string why;
  std::thread dropper([&] { dropDone = test::dropFilesOnWindow(x.display(), wid, files, why); });
  std::vector<std::string> got;
  for (int i = 0; i < 300 && got.size() < files.size(); ++i) {
    while (events().peek()) {
      const Event e = events().take();
      if (e.kind == EventKind::FileDropped) got.push_back(e.path);
    }
    sleepMs(10);
  }
  dropper.join();
  EXPECT_TRUE(dropDone) << why;
  EXPECT_EQ(got, files);

  closeDisplay();
  windowHide(window);
  windowDestroy(window);
  useDisplayOps(nullptr);
  useEventOps(nullptr);
}

}  // namespace
}  // namespace korvel

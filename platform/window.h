// The main window service: the one window of the program.
//
// Made once at start-up (windowCreate), hidden and borderless with the title "KORVEL";
// shown over the whole desktop for a playback and hidden after it; destroyed at the end
// of the run. The display service draws into it (platform/display.h). Main thread only.
//
// Without a display (no video driver, or SDL's invisible "offscreen" driver when no test
// asked for it with KORVEL_ALLOW_OFFSCREEN=1) the window is headless: it exists, every
// operation succeeds and does nothing, and windowHasDisplay says false. SDL's "dummy"
// driver is a display without a screen: the window and its renderer work there.
#pragma once

#include <cstdint>

namespace korvel {

struct Window;

struct WindowOps {
  const char* name;
  // The window, or nullptr when a display exists but no window can be made on it.
  Window* (*create)();
  void (*destroy)(Window* window);
  // A borderless window of the desktop's size at the desktop's corner, raised; the
  // real size is checked after showing it. 1, or 0 when the window did not take it.
  int (*showFullScreen)(Window* window);
  void (*hide)(Window* window);
  void (*showCursor)(Window* window, bool visible);
  // The icon from width × height RGBA pixels (4 bytes each, rows packed). 1 or 0.
  int (*setIcon)(Window* window, const uint8_t* rgba, int32_t width, int32_t height);
  bool (*hasDisplay)(const Window* window);
  // The window's real size in screen pixels (0 × 0 when headless).
  void (*size)(const Window* window, int32_t* width, int32_t* height);
  // The name of the video driver in use ("x11", "dummy", …), or "none".
  const char* (*videoDriver)(const Window* window);
  // A desktop window with a border, resizable, not kept on top, of width × height
  // shrunk (aspect kept) to fit the desktop's usable area, centred and raised. 1 or 0.
  int (*showWindowed)(Window* window, int32_t width, int32_t height);
  // Full screen (as showFullScreen) or back to the desktop window's last size and place.
  int (*setFullScreen)(Window* window, bool on);
  // The title bar's text (UTF-8).
  void (*setTitle)(Window* window, const char* title);
  bool (*isFullScreen)(const Window* window);
};

// The window service in use. Until an edition chooses one, a headless window: it
// exists, every operation succeeds and does nothing, and it has no display.
void useWindowOps(const WindowOps* ops);
const WindowOps& windowOps();

// The operations of the service in use.
Window* windowCreate();
void windowDestroy(Window* window);
int windowShowFullScreen(Window* window);
void windowHide(Window* window);
void windowShowCursor(Window* window, bool visible);
int windowSetIcon(Window* window, const uint8_t* rgba, int32_t width, int32_t height);
bool windowHasDisplay(const Window* window);
void windowSize(const Window* window, int32_t* width, int32_t* height);
const char* windowVideoDriver(const Window* window);
// A service without a desktop window shows these full screen and ignores the title.
int windowShowWindowed(Window* window, int32_t width, int32_t height);
int windowSetFullScreen(Window* window, bool on);
void windowSetTitle(Window* window, const char* title);
bool windowIsFullScreen(const Window* window);

}  // namespace korvel

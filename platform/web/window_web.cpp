// The browser's main window: the page's player area (the canvas), shown for a playback
// over the page (or the whole screen, when the page is in full screen) and hidden after
// it, when the page shows its Open File dialog again.
#include <emscripten/emscripten.h>

#include <atomic>
#include <new>

#include "platform/web/web_backends.h"
#include "platform/window.h"

namespace korvel {

struct Window {
  bool shown = false;
};

namespace {

std::atomic<int32_t> pageWidth{0};
std::atomic<int32_t> pageHeight{0};

Window* webCreate() { return new (std::nothrow) Window; }

void webDestroy(Window* window) {
  if (window != nullptr && window->shown) MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.hidePlayer(); });
  delete window;
}

int webShowFullScreen(Window* window) {
  if (window == nullptr) return 0;
  window->shown = true;
  MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.showPlayer(); });
  // The page may not have the keyboard focus (a headless browser never reports it):
  // the program counts as active once its window is shown, as on a display without focus.
  pushWebEvent({EventKind::FocusGained, Key::Other});
  return 1;
}

void webHide(Window* window) {
  if (window == nullptr) return;
  window->shown = false;
  MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.hidePlayer(); });
}

void webShowCursor(Window*, bool visible) {
  MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.showCursor($0); }, visible ? 1 : 0);
}

// The page has no icon of its own to set: browsers show the tab's.
int webSetIcon(Window* window, const uint8_t* rgba, int32_t width, int32_t height) {
  return window != nullptr && rgba != nullptr && width > 0 && height > 0 ? 1 : 0;
}

bool webHasDisplay(const Window* window) { return window != nullptr; }

void webSize(const Window* window, int32_t* width, int32_t* height) {
  const bool known = window != nullptr;
  if (width != nullptr) *width = known ? pageWidth.load() : 0;
  if (height != nullptr) *height = known ? pageHeight.load() : 0;
}

const char* webVideoDriver(const Window* window) { return window != nullptr ? "canvas" : "none"; }

const WindowOps kWebWindow{"web",         webCreate,     webDestroy,    webShowFullScreen,
                           webHide,       webShowCursor, webSetIcon,    webHasDisplay,
                           webSize,       webVideoDriver};

}  // namespace

const WindowOps* webWindowOps() { return &kWebWindow; }

}  // namespace korvel

// The page tells its size in CSS pixels at start and whenever it changes.
extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_page_size(int32_t width, int32_t height) {
  korvel::pageWidth.store(width);
  korvel::pageHeight.store(height);
}

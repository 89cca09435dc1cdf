#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_sdl_internal.h"

namespace korvel {

namespace {

bool offscreenAllowed() {
  const char* v = std::getenv("KORVEL_ALLOW_OFFSCREEN");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// Waits briefly for the window system to apply a size or position.
bool settle(SDL_Window* w, const SDL_Rect& want) {
  for (int i = 0; i < 50; ++i) {
    SDL_PumpEvents();
    int x, y, width, height;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    if (x == want.x && y == want.y && width == want.w && height == want.h) return true;
    SDL_Delay(10);
  }
  return false;
}

// Window titles are UTF-8; X turns them into its text properties through the C
// library's character type, which a program that never chose a locale has as plain
// ASCII ("C"): a title with a non-ASCII character would then never reach the window.
// The title is set with a UTF-8 character type, and the program's is put back after.
class Utf8CharacterType {
 public:
  Utf8CharacterType() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current == nullptr || (std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)) return;
    saved_ = current;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) saved_.clear();
  }
  ~Utf8CharacterType() {
    if (!saved_.empty()) std::setlocale(LC_CTYPE, saved_.c_str());
  }
  Utf8CharacterType(const Utf8CharacterType&) = delete;
  Utf8CharacterType& operator=(const Utf8CharacterType&) = delete;

 private:
  std::string saved_;
};

// Without XDG_RUNTIME_DIR no Wayland display can be reached, and trying prints the
// Wayland library's complaint about it: the drivers are then tried without Wayland.
// SDL_VIDEODRIVER in the environment still decides when it is set.
void skipUnreachableWayland() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool reachable = (runtime != nullptr && runtime[0] == '/') || (wayland != nullptr && wayland[0] == '/');
  if (!reachable) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
}

Window* sdlCreate() {
  auto* window = new (std::nothrow) Window;
  if (window == nullptr) return nullptr;
  skipUnreachableWayland();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return window;  // headless
  window->videoInitialised = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "offscreen") == 0 && !offscreenAllowed()) return window;
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_Rect bounds{0, 0, 640, 480};
  SDL_GetDisplayBounds(0, &bounds);
  window->sdl = SDL_CreateWindow("KORVEL", bounds.x, bounds.y, bounds.w, bounds.h,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
  if (window->sdl == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete window;
    return nullptr;
  }
  return window;
}

void sdlDestroy(Window* window) {
  if (window == nullptr) return;
  if (window->sdl != nullptr) {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window->sdl);
  }
  if (window->videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  delete window;
}

int sdlShowFullScreen(Window* window) {
  if (window == nullptr) return 0;
  SDL_Window* w = window->sdl;
  const bool wasWindowed = !window->fullScreen;
  window->fullScreen = true;
  if (w == nullptr) return 1;
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return 0;
  // A borderless window of the desktop's size: SDL's own desktop full screen leaves
  // the window at its first size when no window manager obeys it.
  if (wasWindowed) {
    SDL_SetWindowResizable(w, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w, SDL_TRUE);
  }
  SDL_SetWindowBordered(w, SDL_FALSE);
  SDL_SetWindowPosition(w, bounds.x, bounds.y);
  SDL_SetWindowSize(w, bounds.w, bounds.h);
  SDL_ShowWindow(w);
  SDL_RaiseWindow(w);
  if (settle(w, bounds)) return 1;
  // A window manager may have placed it on mapping; ask once more now that it is shown.
  SDL_SetWindowPosition(w, bounds.x, bounds.y);
  SDL_SetWindowSize(w, bounds.w, bounds.h);
  return settle(w, bounds) ? 1 : 0;
}

void sdlHide(Window* window) {
  if (window == nullptr || window->sdl == nullptr) return;
  SDL_HideWindow(window->sdl);
  SDL_PumpEvents();
}

void sdlShowCursor(Window* window, bool visible) {
  if (window == nullptr || window->sdl == nullptr) return;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

int sdlSetIcon(Window* window, const uint8_t* rgba, int32_t width, int32_t height) {
  if (window == nullptr || rgba == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024) return 0;
  if (window->sdl == nullptr) return 1;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return 0;
  SDL_SetWindowIcon(window->sdl, icon);
  SDL_FreeSurface(icon);
  return 1;
}

bool sdlHasDisplay(const Window* window) { return window != nullptr && window->sdl != nullptr; }

void sdlSize(const Window* window, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  if (window != nullptr && window->sdl != nullptr) SDL_GetWindowSize(window->sdl, &w, &h);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

const char* sdlVideoDriver(const Window* window) {
  if (window == nullptr || !window->videoInitialised) return "none";
  const char* d = SDL_GetCurrentVideoDriver();
  return d != nullptr ? d : "none";
}

// The desktop window at its place and size: bordered, resizable, not on top.
int showAsDesktopWindow(Window* window) {
  SDL_Window* w = window->sdl;
  window->fullScreen = false;
  SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
  SDL_SetWindowBordered(w, SDL_TRUE);
  SDL_SetWindowResizable(w, SDL_TRUE);
  SDL_SetWindowSize(w, window->windowed.w, window->windowed.h);
  SDL_SetWindowPosition(w, window->windowed.x, window->windowed.y);
  SDL_ShowWindow(w);
  SDL_RaiseWindow(w);
  for (int i = 0; i < 20; ++i) {  // give the window manager a moment to map it
    SDL_PumpEvents();
    if ((SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0) break;
    SDL_Delay(10);
  }
  return 1;
}

// The desktop window's place: width × height shrunk (aspect kept, never enlarged) so
// that it and its frame fit in the usable area, centred there.
void fitWindowed(Window* window, int32_t width, int32_t height, const SDL_Rect& usable, int top, int left,
                 int bottom, int right) {
  const int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
  double scale = 1.0;
  if (width > roomW) scale = static_cast<double>(roomW) / width;
  if (height * scale > roomH) scale = static_cast<double>(roomH) / height;
  const int w = width * scale < 1 ? 1 : static_cast<int>(width * scale);
  const int h = height * scale < 1 ? 1 : static_cast<int>(height * scale);
  window->windowed = SDL_Rect{usable.x + left + (roomW - w) / 2, usable.y + top + (roomH - h) / 2, w, h};
}

int sdlShowWindowed(Window* window, int32_t width, int32_t height) {
  if (window == nullptr || width <= 0 || height <= 0) return 0;
  if (window->sdl == nullptr) return 1;
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    if (SDL_GetDisplayBounds(0, &usable) != 0) return 0;
  }
  fitWindowed(window, width, height, usable, 0, 0, 0, 0);
  showAsDesktopWindow(window);
  // The frame the window manager put around it is known once it is shown.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0 &&
      (window->windowed.w + left + right > usable.w || window->windowed.h + top + bottom > usable.h)) {
    fitWindowed(window, width, height, usable, top, left, bottom, right);
    SDL_SetWindowSize(window->sdl, window->windowed.w, window->windowed.h);
    SDL_SetWindowPosition(window->sdl, window->windowed.x, window->windowed.y);
    SDL_PumpEvents();
  }
  return 1;
}

int sdlSetFullScreen(Window* window, bool on) {
  if (window == nullptr) return 0;
  if (window->sdl == nullptr || on == window->fullScreen) return 1;
  if (on) {
    SDL_GetWindowPosition(window->sdl, &window->windowed.x, &window->windowed.y);
    SDL_GetWindowSize(window->sdl, &window->windowed.w, &window->windowed.h);
    return sdlShowFullScreen(window);
  }
  if (window->windowed.w <= 0 || window->windowed.h <= 0) return 0;
  return showAsDesktopWindow(window);
}

void sdlSetTitle(Window* window, const char* title) {
  if (window == nullptr || window->sdl == nullptr || title == nullptr) return;
  const Utf8CharacterType utf8;
  SDL_SetWindowTitle(window->sdl, title);
}

bool sdlIsFullScreen(const Window* window) { return window == nullptr || window->fullScreen; }

const WindowOps kSdlWindow = {"sdl",          sdlCreate,        sdlDestroy,    sdlShowFullScreen, sdlHide,
                               sdlShowCursor,  sdlSetIcon,       sdlHasDisplay, sdlSize,           sdlVideoDriver,
                               sdlShowWindowed, sdlSetFullScreen, sdlSetTitle,   sdlIsFullScreen};

}  // namespace

const WindowOps* sdlWindowOps() { return &kSdlWindow; }

}  // namespace korvel

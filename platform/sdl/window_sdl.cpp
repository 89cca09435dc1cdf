#include <cstdlib>
#include <cstring>
#include <new>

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

Window* sdlCreate() {
  auto* window = new (std::nothrow) Window;
  if (window == nullptr) return nullptr;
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
  if (w == nullptr) return 1;
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return 0;
  // A borderless window of the desktop's size: SDL's own desktop full screen leaves
  // the window at its first size when no window manager obeys it.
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

const WindowOps kSdlWindow = {"sdl",         sdlCreate,     sdlDestroy,    sdlShowFullScreen, sdlHide,
                               sdlShowCursor, sdlSetIcon,    sdlHasDisplay, sdlSize,           sdlVideoDriver};

}  // namespace

const WindowOps* sdlWindowOps() { return &kSdlWindow; }

}  // namespace korvel

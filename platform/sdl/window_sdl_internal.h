// The SDL side of the main window, for the other SDL parts of the platform layer
// (display surfaces, and the event queue, which matches events by window id).
#pragma once

#include <SDL.h>

#include "platform/window.h"

namespace korvel {

struct Window {
  SDL_Window* sdl = nullptr;  // nullptr when headless
  bool videoInitialised = false;
  bool fullScreen = true;     // false while shown as a desktop window
  SDL_Rect windowed{0, 0, 0, 0};  // the desktop window's last place and size
};

inline SDL_Window* sdlWindowOf(const Window* window) { return window != nullptr ? window->sdl : nullptr; }

inline uint32_t sdlWindowId(const Window* window) {
  return window != nullptr && window->sdl != nullptr ? SDL_GetWindowID(window->sdl) : 0;
}

// Presents what was drawn onto the visible surface since the last present and not shown
// yet (see display_sdl.cpp); the event wait calls it before it blocks.
void sdlShowPendingPicture();

}  // namespace korvel

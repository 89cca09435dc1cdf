#include <SDL.h>

#include <cstring>

#include "platform/sdl/sdl_backend.h"

namespace korvel {

namespace {

// SDL's invisible drivers are no display a person could see a box on.
bool sdlHasDisplay() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool showSdlBox(const char* text) {
  if (!sdlHasDisplay()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kMessageBoxCaption, text, nullptr) == 0;
}

const MessageBoxOps kSdlBox{"sdl", showSdlBox};

}  // namespace

const MessageBoxOps* sdlMessageBoxOps() { return &kSdlBox; }

}  // namespace korvel

// Kept apart from the other SDL files: SDL_syswm.h brings in Xlib, whose macros (None,
// Window, ...) clash with the program's own names.
#include <SDL.h>
#include <SDL_syswm.h>

namespace korvel {

int sdlX11Connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return -1;
  }
  return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
  return -1;
#endif
}

}  // namespace korvel

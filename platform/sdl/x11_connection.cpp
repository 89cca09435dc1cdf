// Kept apart from the other SDL files: SDL_syswm.h brings in Xlib, whose macros (None,
// Window, ...) clash with the program's own names.
#include <SDL.h>
#include <SDL_syswm.h>

namespace korvel {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KORVEL_HAVE_XLIB)
namespace {

XErrorHandler previousHandler = nullptr;

// Events that X queued for a window before the program destroyed it (replacing one
// movie's window by the next) can still reach SDL, whose calls on that window then fail
// with BadWindow; Xlib's default handler would end the program for it. Every other
// error goes to the handler that was there before.
int tolerateGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace
#endif

int sdlX11Connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return -1;
  }
#if defined(KORVEL_HAVE_XLIB)
  static bool handlerInstalled = false;
  if (!handlerInstalled) {
    previousHandler = XSetErrorHandler(tolerateGoneWindows);
    handlerInstalled = true;
  }
#endif
  return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
  return -1;
#endif
}

}  // namespace korvel

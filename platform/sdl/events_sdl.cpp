// The main window's input from SDL's event queue.
//
// Only the events the player acts on are turned into Events; everything else SDL
// queues is dropped as it is taken, so that peek never reports an event that take
// would not deliver. Drivers without focus events (dummy, offscreen) report the
// program active once a window is shown.
#include <SDL.h>

#include <cstring>

#include "platform/events.h"
#include "platform/sdl/sdl_backend.h"

namespace korvel {

namespace {

bool driverHasNoFocus() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_q: return Key::Q;
    default: return Key::Other;
  }
}

// The Event for an SDL event, or kind None for events the player ignores.
Event translate(const SDL_Event& e) {
  Event out;
  switch (e.type) {
    case SDL_QUIT:
      out.kind = EventKind::Quit;
      break;
    case SDL_KEYDOWN:
      out.kind = EventKind::KeyDown;
      out.key = keyOf(e.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) out.kind = EventKind::LeftButton;
      if (e.button.button == SDL_BUTTON_RIGHT) out.kind = EventKind::RightButton;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = EventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = EventKind::FocusLost; break;
        case SDL_WINDOWEVENT_CLOSE: out.kind = EventKind::Quit; break;
        case SDL_WINDOWEVENT_SHOWN:
          if (driverHasNoFocus()) out.kind = EventKind::FocusGained;
          break;
        default: break;
      }
      break;
    default:
      break;
  }
  return out;
}

// Drops ignored events at the head of the queue; true when a wanted one is there.
bool sdlPeek() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (translate(e).kind != EventKind::None) return true;
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  return false;
}

Event sdlTake() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return Event{};
  SDL_Event e;
  while (SDL_PollEvent(&e) == 1) {
    Event out = translate(e);
    if (out.kind != EventKind::None) return out;
  }
  return Event{};
}

void sdlWait(uint32_t timeoutMs) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    SDL_Delay(timeoutMs);
    return;
  }
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

const EventOps sdlOps{sdlPeek, sdlTake, sdlWait};

}  // namespace

const EventOps* sdlEventOps() { return &sdlOps; }

}  // namespace korvel

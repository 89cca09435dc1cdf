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
#include "platform/sdl/window_sdl_internal.h"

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
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_9: return Key::Nine;
    case SDLK_0: return Key::Zero;
    case SDLK_m: return Key::M;
    case SDLK_f: return Key::F;
    case SDLK_s: return Key::S;
    default: return Key::Other;
  }
}

// The second press of a double click is delivered as its LeftButton and then this
// DoubleClick, so that a player that ignores double clicks still sees every press.
bool doubleClickPending = false;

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
    case SDL_MOUSEWHEEL:
      out.steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (out.steps != 0) out.kind = EventKind::Wheel;
      break;
    case SDL_DROPFILE:
      if (e.drop.file != nullptr) {
        out.kind = EventKind::FileDropped;
        out.path = e.drop.file;
      }
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = EventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = EventKind::FocusLost; break;
        case SDL_WINDOWEVENT_CLOSE: out.kind = EventKind::Quit; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.kind = EventKind::Exposed; break;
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

// SDL hands the text of a drop event to whoever takes it from the queue.
void releaseTaken(SDL_Event& e) {
  if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file != nullptr) {
    SDL_free(e.drop.file);
    e.drop.file = nullptr;
  }
}

// Drops ignored events at the head of the queue; true when a wanted one is there.
bool sdlPeek() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (doubleClickPending) return true;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (translate(e).kind != EventKind::None) return true;
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    releaseTaken(e);
  }
  return false;
}

Event sdlTake() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return Event{};
  if (doubleClickPending) {
    doubleClickPending = false;
    Event out;
    out.kind = EventKind::DoubleClick;
    return out;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e) == 1) {
    Event out = translate(e);
    releaseTaken(e);
    if (out.kind == EventKind::LeftButton && e.button.clicks == 2) doubleClickPending = true;
    if (out.kind != EventKind::None) return out;
  }
  return Event{};
}

// Blocks on the window system's connection until an event or the timeout. The dummy and
// offscreen drivers have nothing to block on (SDL would poll every millisecond): events
// there come only from the program itself, so the wait just sleeps.
void sdlWait(uint32_t timeoutMs) {
  sdlShowPendingPicture();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || driverHasNoFocus()) {
    if (!sdlPeek()) SDL_Delay(timeoutMs);
    return;
  }
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

const EventOps sdlOps{sdlPeek, sdlTake, sdlWait};

}  // namespace

const EventOps* sdlEventOps() { return &sdlOps; }

}  // namespace korvel

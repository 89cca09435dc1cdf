// The main window's input: keys, mouse buttons, focus and the window being closed.
//
// The playback loop peeks at the queue without removing, takes the next event and
// hands it to the window procedure, or waits while the program is inactive. Backends:
// SDL's event queue (platform/sdl/), a memory queue that tests fill (platform/memory/).
#pragma once

#include <cstdint>

namespace korvel {

enum class EventKind : int32_t {
  None,
  Quit,         // the window was closed: the quit message
  KeyDown,      // key holds the key
  LeftButton,   // left mouse button pressed
  RightButton,  // right mouse button pressed
  FocusGained,  // the program became active
  FocusLost,    // another program became active
};

enum class Key : int32_t { Other, Escape, Space, Q };

struct Event {
  EventKind kind = EventKind::None;
  Key key = Key::Other;
};

struct EventOps {
  // true when an event is waiting; does not remove it.
  bool (*peek)();
  // Removes and returns the next event (kind None when the queue is empty).
  Event (*take)();
  // Blocks until an event is waiting or timeoutMs has passed.
  void (*wait)(uint32_t timeoutMs);
};

// The event service in use. Until one is chosen, an empty queue whose wait sleeps.
const EventOps& events();
void useEventOps(const EventOps* ops);

}  // namespace korvel

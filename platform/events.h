// The main window's input: keys, mouse buttons, focus and the window being closed; in
// a desktop window also the wheel, double clicks, dropped files and the window needing
// its picture again.
//
// The playback loop peeks at the queue without removing, takes the next event and
// hands it to the window procedure, or waits while the program is inactive. Backends:
// SDL's event queue (platform/sdl/), a memory queue that tests fill (platform/memory/).
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

enum class EventKind : int32_t {
  None,
  Quit,         // the window was closed: the quit message
  KeyDown,      // key holds the key
  LeftButton,   // left mouse button pressed
  RightButton,  // right mouse button pressed
  FocusGained,  // the program became active
  FocusLost,    // another program became active
  // Window controls: the full-screen player ignores these kinds.
  DoubleClick,  // the second press of a left double click (it comes right after its LeftButton)
  Wheel,        // the mouse wheel turned: steps > 0 away from the user (up), < 0 towards
  FileDropped,  // a file was dropped on the window: path holds its path
  Exposed,      // the window was resized or uncovered: its picture is to be shown again
};

// Escape, Space and Q are the full-screen player's keys; the others are the window
// controls' (arrows, ",", ".", "9", "0", M, F, S), which the full-screen player swallows
// like any other key.
enum class Key : int32_t { Other, Escape, Space, Q, Left, Right, Up, Down, Comma, Period, Nine, Zero, M, F, S };

struct Event {
  Event() = default;
  Event(EventKind eventKind, Key eventKey = Key::Other) : kind(eventKind), key(eventKey) {}
  EventKind kind = EventKind::None;
  Key key = Key::Other;
  int32_t steps = 0;  // Wheel
  std::string path;   // FileDropped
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

// The main window's input from the Win32 message queue.
//
// peek and take first dispatch every waiting message (PeekMessage with PM_REMOVE), so
// that the window procedures run, also those of other windows of the thread; the main
// window's procedure queues the events the player acts on, and WM_QUIT becomes a Quit
// event. wait blocks in MsgWaitForMultipleObjects until a message arrives.
#include <deque>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_window.h"

namespace korvel {

namespace {

std::deque<Event> queue;  // main thread only

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      queue.push_back(Event{EventKind::Quit, Key::Other});
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool win32Peek() {
  pump();
  return !queue.empty();
}

Event win32Take() {
  if (queue.empty()) pump();
  if (queue.empty()) return Event{};
  Event e = queue.front();
  queue.pop_front();
  return e;
}

void win32Wait(uint32_t timeoutMs) {
  if (!queue.empty()) return;
  MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
}

const EventOps win32Ops{win32Peek, win32Take, win32Wait};

}  // namespace

void win32QueueEvent(const Event& event) { queue.push_back(event); }

const EventOps* win32EventOps() { return &win32Ops; }

}  // namespace korvel

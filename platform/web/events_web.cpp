// The browser's event queue: the page's key, mouse and focus handlers (main thread) push
// here, the player's main thread peeks, takes and waits.
#include <emscripten/emscripten.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/events.h"
#include "platform/web/web_backends.h"

namespace korvel {

namespace {
std::mutex queueLock;
std::condition_variable arrived;
std::deque<Event> queue;

bool webPeek() {
  std::lock_guard<std::mutex> hold(queueLock);
  return !queue.empty();
}

Event webTake() {
  std::lock_guard<std::mutex> hold(queueLock);
  if (queue.empty()) return Event{};
  const Event e = queue.front();
  queue.pop_front();
  return e;
}

void webWait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(queueLock);
  arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] { return !queue.empty(); });
}

const EventOps webOps{webPeek, webTake, webWait};
}  // namespace

const EventOps* webEventOps() { return &webOps; }

void pushWebEvent(const Event& event) {
  {
    std::lock_guard<std::mutex> hold(queueLock);
    queue.push_back(event);
  }
  arrived.notify_all();
}

}  // namespace korvel

// The page's handlers: kind and key as the numbers of EventKind and Key.
extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_push_event(int32_t kind, int32_t key) {
  using korvel::EventKind;
  if (kind < static_cast<int32_t>(EventKind::Quit) || kind > static_cast<int32_t>(EventKind::FocusLost)) return;
  if (key < 0 || key > static_cast<int32_t>(korvel::Key::Q)) key = 0;
  korvel::pushWebEvent({static_cast<EventKind>(kind), static_cast<korvel::Key>(key)});
}

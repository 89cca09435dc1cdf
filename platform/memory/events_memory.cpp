// Event queue without a window, for tests.
#include <deque>
#include <mutex>

#include "platform/memory/memory_backend.h"
#include "platform/events.h"

namespace korvel {

namespace {
// Held for the whole body of each function that touches queue, so one thread may push while
// another takes.
std::mutex queueLock;
std::deque<Event> queue;

bool memoryPeek() {
  std::lock_guard<std::mutex> guard(queueLock);
  return !queue.empty();
}

Event memoryTake() {
  std::lock_guard<std::mutex> guard(queueLock);
  // A take with nothing queued gives a default Event instead of reading an empty deque, so
  // memoryPeek need not come first.
  if (queue.empty()) return Event{};
  Event e = queue.front();
  queue.pop_front();
  return e;
}

// Returns at once whatever time is given.
void memoryWait(uint32_t) {}

const EventOps memoryOps{memoryPeek, memoryTake, memoryWait};
}  // namespace

const EventOps* memoryEventOps() { return &memoryOps; }

void pushMemoryEvent(const Event& event) {
  std::lock_guard<std::mutex> guard(queueLock);
  queue.push_back(event);
}

void clearMemoryEvents() {
  std::lock_guard<std::mutex> guard(queueLock);
  queue.clear();
}

}  // namespace korvel

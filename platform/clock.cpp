/*
 * Serves ticks and sleeps from the steady clock or, while one is set, from a test clock that
 * tickCount, sleepMs and sleepToTick look up on each call. waitUntilElapsed builds on them: it
 * reads the tick, asks mustEnd, pauses for a slice or sleeps to the due tick, and goes round
 * again. napMicros and monotonicMicros use real time regardless.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace korvel {

namespace {
std::atomic<const ClockOps*> testClock{nullptr};
}

uint32_t tickCount() {
  if (const ClockOps* ops = testClock.load(std::memory_order_acquire)) return ops->ticks();
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void sleepMs(uint32_t milliseconds) {
  if (const ClockOps* ops = testClock.load(std::memory_order_acquire)) {
    ops->sleep(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void sleepToTick(uint32_t tick, uint32_t now) {
  if (const ClockOps* ops = testClock.load(std::memory_order_acquire)) {
    // The signed difference survives the counter's wrap: tick 5 with now 4294967290 gives 11, and
    // a tick just passed gives a negative value and no sleep.
    const int32_t left = static_cast<int32_t>(tick - now);
    if (left > 0) ops->sleep(static_cast<uint32_t>(left));
    return;
  }
  using std::chrono::milliseconds;
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // Cut to whole milliseconds so that the deadline falls on a tick boundary: at 1000.7 ms with
  // tick 1003, left is 3 and the sleep ends at 1003.0.
  const int64_t nowMs = std::chrono::duration_cast<milliseconds>(since).count();
  const int32_t left = static_cast<int32_t>(tick - static_cast<uint32_t>(nowMs));
  if (left <= 0) return;
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(milliseconds(nowMs + left)));
}

void napMicros(uint32_t microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void waitUntilElapsed(uint32_t origin, int64_t dueMs, const WaitExit& exit) {
  for (;;) {
    const uint32_t now = tickCount();
    // The subtraction is done in 32 bits before widening, so a wrap between origin and now still
    // gives the true elapsed time.
    const int64_t left = dueMs - static_cast<int64_t>(now - origin);
    if (left <= 0 || exit.mustEnd()) return;
    if (left > kWaitSliceMs) {
      exit.pause(kWaitSliceMs);
    } else {
      sleepToTick(origin + static_cast<uint32_t>(dueMs), now);
    }
  }
}

int64_t monotonicMicros() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void setClockForTests(const ClockOps* ops) { testClock.store(ops, std::memory_order_release); }

}  // namespace korvel

// The millisecond tick counter and sleeping.
//
// tickCount is an unsigned 32-bit millisecond count from a monotonic clock; it wraps
// like any 32-bit counter, so callers subtract ticks as unsigned values. Tests may put
// a clock of their own in place (setClockForTests) to drive pacing deterministically.
#pragma once

#include <cstdint>

namespace korvel {

uint32_t tickCount();
void sleepMs(uint32_t milliseconds);
// Monotonic time in microseconds, for logs and measurements (never wraps in practice).
int64_t monotonicMicros();

// Sleeps until tickCount() reaches tick, which lies ahead of now (the count read last):
// on the real clock to the moment the count turns over, not a whole millisecond later.
void sleepToTick(uint32_t tick, uint32_t now);

// A real pause of the thread that no test clock counts: for waits on another thread's
// progress, which take real time whatever the test clock says.
void napMicros(uint32_t microseconds);

// A long wait that its caller can end. pause(ms) lets up to ms pass (and may answer the
// window's events meanwhile); mustEnd() tells the wait to end at once.
struct WaitExit {
  bool (*mustEnd)();
  void (*pause)(uint32_t milliseconds);
};

// The longest sleep a wait makes before it asks WaitExit again: a request to end is
// answered within about this time.
constexpr uint32_t kWaitSliceMs = 20;

// Waits until tickCount() - origin (unsigned) is at least dueMs, in slices of
// kWaitSliceMs and then with one sleepToTick; returns early once exit.mustEnd().
void waitUntilElapsed(uint32_t origin, int64_t dueMs, const WaitExit& exit);

struct ClockOps {
  uint32_t (*ticks)();
  void (*sleep)(uint32_t milliseconds);
};
// nullptr restores the real clock.
void setClockForTests(const ClockOps* ops);

}  // namespace korvel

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

struct ClockOps {
  uint32_t (*ticks)();
  void (*sleep)(uint32_t milliseconds);
};
// nullptr restores the real clock.
void setClockForTests(const ClockOps* ops);

}  // namespace korvel

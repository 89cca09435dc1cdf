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

int64_t monotonicMicros() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void setClockForTests(const ClockOps* ops) { testClock.store(ops, std::memory_order_release); }

}  // namespace korvel

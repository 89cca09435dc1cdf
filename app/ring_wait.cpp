#include "app/ring_wait.h"

#include <thread>

#include "app/playback_state.h"
#include "platform/clock.h"

namespace korvel {

namespace {
constexpr uint32_t kRingWaitLimitMs = 5000;
}

bool waitForRingReady() {
  const uint32_t start = tickCount();
  while (frameRing.ringReady.load(std::memory_order_acquire) == 0) {
    if (playbackState.readerRun.load(std::memory_order_acquire) == 0) return false;
    if (tickCount() - start >= kRingWaitLimitMs) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace korvel

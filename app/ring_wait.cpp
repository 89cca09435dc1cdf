#include "app/ring_wait.h"

#include "app/playback_state.h"
#include "app/playback_wait.h"
#include "platform/clock.h"

namespace korvel {

namespace {
constexpr uint32_t kRingWaitLimitMs = 5000;
constexpr uint32_t kRingNapMicros = 200;
}

bool waitForRingReady() {
  const uint32_t start = tickCount();
  while (frameRing.ringReady.load(std::memory_order_acquire) == 0) {
    if (playbackState.readerRun.load(std::memory_order_acquire) == 0) return false;
    if (tickCount() - start >= kRingWaitLimitMs) return false;
    // Keys wait in the queue for the loop (a Space must find the ring ready); a
    // termination signal or a quit ends the wait.
    if (playbackMustEnd()) return false;
    napMicros(kRingNapMicros);
  }
  return true;
}

}  // namespace korvel

/*
 * Polls a lock with short sleeps; the lock is tried before the time is checked, so at least one
 * try is made.
 */
#include "platform/surface_locker.h"

#include "platform/clock.h"

namespace korvel {

bool lockRetrying(const SurfaceLocker& locker, uint16_t** pixels, int32_t* pitch) {
  const uint32_t start = tickCount();
  for (;;) {
    if (locker.lock(locker.context, pixels, pitch)) return true;
    if (tickCount() - start >= kLockRetryLimitMs) return false;
    sleepMs(1);
  }
}

}  // namespace korvel

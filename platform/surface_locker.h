// SurfaceLocker: how decoding and scaling reach a surface's pixels.
//
// The display device hands out lockers over its surfaces; a test or a tool hands out
// lockers over plain memory. A lock that keeps failing must not stall the playback for
// ever: lockRetrying tries once per millisecond for at most kLockRetryLimitMs and then
// gives up, and the caller skips drawing that picture.
#pragma once

#include <cstdint>

namespace korvel {

struct SurfaceLocker {
  // One try: 1 and the pixels and pitch (in pixels), or 0 when the surface is busy.
  int (*lock)(void* context, uint16_t** pixels, int32_t* pitch);
  void (*unlock)(void* context);
  void* context;
};

constexpr uint32_t kLockRetryLimitMs = 500;

// Tries locker.lock, sleeping 1 ms after each failure, until it succeeds or the limit
// has passed. true when locked.
bool lockRetrying(const SurfaceLocker& locker, uint16_t** pixels, int32_t* pitch);

}  // namespace korvel

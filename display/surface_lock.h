// Locking the display surfaces for direct pixel access.
//
// lockFrameSurface and lockDrawSurface are the display device's locks (one try each,
// never waiting; pitch in pixels). Decoding and scaling reach the surfaces through a
// SurfaceLocker, so that a test can hand them plain memory instead.
//
// A lock that keeps failing must not stall the playback for ever: lockRetrying tries
// once per millisecond for at most kLockRetryLimitMs and then gives up, and the caller
// skips drawing that picture.
#pragma once

#include <cstdint>

namespace korvel {

// Implemented by the display device over the current surfaces.
int lockFrameSurface(uint16_t** pixels, int32_t* pitch);
void unlockFrameSurface();
int lockDrawSurface(uint16_t** pixels, int32_t* pitch);
void unlockDrawSurface();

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

// Lockers over the display device's frame and draw surfaces (display device).
SurfaceLocker frameSurfaceLocker();
SurfaceLocker drawSurfaceLocker();

}  // namespace korvel

// Locking the display device's surfaces for direct pixel access.
//
// lockFrameSurface and lockDrawSurface are the display device's locks (one try each,
// never waiting; pitch in pixels). Decoding and scaling reach them through the
// SurfaceLockers below, retried with lockRetrying (platform/surface_locker.h).
#pragma once

#include <cstdint>

#include "platform/surface_locker.h"

namespace korvel {

// Implemented by the display device over the current surfaces.
int lockFrameSurface(uint16_t** pixels, int32_t* pitch);
void unlockFrameSurface();
int lockDrawSurface(uint16_t** pixels, int32_t* pitch);
void unlockDrawSurface();

// Lockers over the display device's frame and draw surfaces (display device).
SurfaceLocker frameSurfaceLocker();
SurfaceLocker drawSurfaceLocker();

}  // namespace korvel

// DisplayDevice: the display object and the surfaces of one playback, and the three
// surface roles through which decoding, scaling and composition reach them.
//
// Written only by this module (openDisplay … closeDisplay), on the main thread; the
// decoders, the row scalers and the composition read the roles and lock through
// display/surface_lock.h. The reader thread never touches it. All of it is made anew for
// each playback; closeDisplay may run after any partial setup.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace korvel {

struct DisplayDevice {
  DisplayObject* directDraw = nullptr;
  DisplaySurface* primarySurface = nullptr;  // flip mode: front of a chain with one back buffer
  DisplaySurface* backBuffer = nullptr;      // flip mode: the primary's back buffer
  DisplaySurface* pictureSurface = nullptr;  // flip: width × height; overlay: (width·N) × (height·N), 2 back buffers
  DisplaySurface* overlayBack = nullptr;     // overlay mode: the overlay's back buffer, only cleared
  DisplaySurface* overlayDraw = nullptr;     // overlay mode: the same back buffer, drawn into
  DisplaySurface* frameSurface = nullptr;    // receives a frame at its own size
  DisplaySurface* drawSurface = nullptr;     // where the screen's picture is composed
  DisplaySurface* cascadeSource = nullptr;   // shows the picture presented last
  int32_t rgb555 = 0;                        // 0: 5-6-5, 1: 5-5-5
  int32_t width = 0;                         // the movie size the surfaces were made for
  int32_t height = 0;
};

extern DisplayDevice displayDevice;

// Each returns 1, or 0 with LastError set.
int openDisplay(Window* window);
int createSurfaces(uint32_t width, uint32_t height);
int detectPixelFormat();
int prepareSurfaces();
int showOverlay();
void clearSurface(DisplaySurface* surface);
void assignSurfaceRoles();
void closeDisplay();

// 0 for 5-6-5 masks, 1 for 5-5-5, -1 for any other layout.
int32_t pixelLayoutOf(const PixelMasks& masks);

// The visible picture as presented (display-mode width × height pixels, packed rows).
// 1, or 0 when there is no display mode or primary surface.
int readVisiblePicture(uint16_t* out);
// Shows the visible picture again as it is (the window was resized or uncovered).
void refreshVisiblePicture();
// The display mode's size; 0 × 0 when closed.
void visiblePictureSize(int32_t* width, int32_t* height);

}  // namespace korvel

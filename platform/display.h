// The display service: a 16-bit display mode and surfaces of system memory.
//
// One table of operations per backend (platform/sdl/ on a real or dummy video driver,
// platform/memory/ for tests and runs without a display); the edition picks one at start
// with useDisplayOps and the display device (display/) calls it through displayOps(). Every operation
// returns 0 for success and a DisplayResult otherwise.
//
// Surfaces: a complex surface is the front of a flip chain; its back buffer is fetched
// with getAttachedSurface (the same buffer every time it is asked for). A flip rotates
// the chain's buffers: the first back buffer becomes the front, the front goes to the
// end of the chain. Pitches of locks are in bytes and may be larger than width × 2.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once

#include <cstdint>

namespace korvel {

struct Window;
struct DisplayObject;
struct DisplaySurface;

enum DisplayResult : int {
  kDisplayOk = 0,
  kDisplayInvalid = 1,      // bad argument, rectangle outside a surface, released surface
  kDisplayBusy = 2,         // the surface is locked
  kDisplayNoMemory = 3,
  kDisplayUnsupported = 4,  // no such mode, not flippable, no back buffer, no window
  kDisplayFailed = 5,       // the backend failed (or a test made it fail)
};

struct DisplayRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

enum SurfaceKind : int32_t {
  kSurfacePrimary = 0,       // the visible surface, of the display mode's size
  kSurfaceOffscreen = 1,     // a plain surface of width × height
  kSurfaceOverlay = 2,       // shown scaled over the primary once updateOverlay placed it
};

struct SurfaceRequest {
  SurfaceKind kind = kSurfacePrimary;
  int32_t width = 0;         // ignored for the primary
  int32_t height = 0;
  int32_t backBufferCount = 0;  // 0: a plain surface; 1 or 2: the front of a flip chain
};

struct PixelMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
};

struct DisplayOps {
  const char* name;
  // A display object, not yet bound to a window and without a mode.
  int (*create)(DisplayObject** out);
  // Binds the object to the main window for exclusive full-screen use.
  int (*setCooperativeLevel)(DisplayObject* object, Window* window);
  // The mode of width × height at the given bits per pixel (only 16 exists).
  int (*setDisplayMode)(DisplayObject* object, int32_t width, int32_t height, int32_t bits);
  // A surface of system memory in the mode's pixel format, filled with 0.
  int (*createSurface)(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out);
  // The first back buffer of the chain whose front is given.
  int (*getAttachedSurface)(DisplaySurface* front, DisplaySurface** out);
  // The red, green and blue masks of the surface's pixels.
  int (*getPixelFormat)(DisplaySurface* surface, PixelMasks* out);
  // The whole surface in one colour.
  int (*colorFill)(DisplaySurface* surface, uint16_t colour);
  // The source rectangle scaled (nearest neighbour) onto the target rectangle, its
  // first and last rows and columns onto the target's first and last.
  int (*blt)(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source,
             const DisplayRect& sourceRect);
  // An unscaled copy with its top-left corner at (x, y); the source may be the target
  // itself, overlapping areas give the picture the source had before the copy.
  int (*bltFast)(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source,
                 const DisplayRect& sourceRect);
  // The pixels and the pitch in bytes; never waits: kDisplayBusy when already locked.
  int (*lock)(DisplaySurface* surface, uint16_t** pixels, int32_t* pitchBytes);
  int (*unlock)(DisplaySurface* surface);
  // The first back buffer becomes the visible front; the new visible picture (primary
  // front with the overlay scaled over its target) is presented.
  int (*flip)(DisplaySurface* front);
  // Shows the overlay's source rectangle scaled over the primary's target rectangle.
  int (*updateOverlay)(DisplaySurface* overlay, const DisplayRect& sourceRect,
                       DisplaySurface* primary, const DisplayRect& targetRect);
  // Releases a surface and its whole chain.
  int (*releaseSurface)(DisplaySurface* surface);
  // Releases the object with every surface left; the window shows nothing any more.
  int (*releaseObject)(DisplayObject* object);
  // The visible picture as presented: mode width × height pixels, rows from the top
  // packed one after the other, the overlay scaled over its target rectangle.
  int (*readVisiblePicture)(DisplayObject* object, uint16_t* out);
  // The display mode's size (0 × 0 before setDisplayMode).
  int (*modeSize)(DisplayObject* object, int32_t* width, int32_t* height);
  // Presents the visible picture again, as it is, fitted to the window's present size
  // (after a resize or an uncovering). A backend without it leaves this null.
  int (*refresh)(DisplayObject* object);
};

// The backend the display device uses. Until one is chosen, no display: every call
// fails with kDisplayUnsupported.
void useDisplayOps(const DisplayOps* ops);
const DisplayOps& displayOps();

}  // namespace korvel

// Surfaces of system memory shared by the SDL and the memory display backends.
//
// Platform-internal. A DisplayObject owns every chain and surface made on it; a chain
// holds its buffers front first, and each DisplaySurface names one position in a chain,
// so a flip rotates the buffers while the surfaces keep their roles. The backends wrap
// these functions (the SDL one presents on a flip, the memory one logs calls and can
// fail them); only the main thread uses a display object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"

namespace korvel {

struct SoftChain {
  SurfaceKind kind = kSurfacePrimary;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;                 // in pixels; rows are padded past the width
  std::vector<uint16_t*> buffers;    // front first; owned
  bool released = false;
  bool shown = false;                // overlay placed by updateOverlay
  DisplayRect overlaySource;
  DisplayRect overlayTarget;
};

struct DisplaySurface {
  DisplayObject* owner = nullptr;
  SoftChain* chain = nullptr;
  int32_t position = 0;              // 0 the front, 1 the first back buffer
  int32_t id = 0;                    // 1, 2, … in the order of making, for logs
  bool locked = false;
};

struct DisplayObject {
  int32_t modeWidth = 0;
  int32_t modeHeight = 0;
  PixelMasks masks{0xF800, 0x07E0, 0x001F};
  std::vector<std::unique_ptr<SoftChain>> chains;
  std::vector<std::unique_ptr<DisplaySurface>> surfaces;
  SoftChain* primary = nullptr;
  SoftChain* overlay = nullptr;
  std::vector<int32_t> columnMap;    // scratch of the scaling blits, grown as needed
  std::vector<uint16_t> copyScratch; // a scaling blit's source when it overlaps its target
  void* backend = nullptr;           // the backend's own state
};

constexpr int32_t kMaxSurfaceSide = 16384;

// Nearest-neighbour scaling of sw × sh source pixels onto tw × th target pixels, the
// first and last rows and columns onto the target's first and last (pitches in pixels;
// columnMap is scratch). Also used by backends whose own scaling would round otherwise.
void scalePixels(uint16_t* dst, int32_t dstPitch, int32_t tw, int32_t th, const uint16_t* src, int32_t srcPitch,
                 int32_t sw, int32_t sh, std::vector<int32_t>& columnMap);

int softCreate(DisplayObject** out);
int softSetDisplayMode(DisplayObject* object, int32_t width, int32_t height, int32_t bits);
int softCreateSurface(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out);
int softGetAttachedSurface(DisplaySurface* front, DisplaySurface** out);
int softGetPixelFormat(DisplaySurface* surface, PixelMasks* out);
int softColorFill(DisplaySurface* surface, uint16_t colour);
int softBlt(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source,
            const DisplayRect& sourceRect);
int softBltFast(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source,
                const DisplayRect& sourceRect);
int softLock(DisplaySurface* surface, uint16_t** pixels, int32_t* pitchBytes);
int softUnlock(DisplaySurface* surface);
int softFlip(DisplaySurface* front);
int softUpdateOverlay(DisplaySurface* overlay, const DisplayRect& sourceRect, DisplaySurface* primary,
                      const DisplayRect& targetRect);
int softReleaseSurface(DisplaySurface* surface);
int softReleaseObject(DisplayObject* object);
int softModeSize(DisplayObject* object, int32_t* width, int32_t* height);
// The visible picture into out, whose rows lie outPitch pixels apart.
int softReadVisible(DisplayObject* object, uint16_t* out, int32_t outPitch);
int softReadVisiblePacked(DisplayObject* object, uint16_t* out);
// true when a write to this surface changes what is visible (the primary's front, or
// the front of an overlay that is shown).
bool softIsVisibleFront(const DisplaySurface* surface);

}  // namespace korvel

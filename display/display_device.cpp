/*
 * Opens the display, makes the surfaces of one playback and lends them out by role for drawing.
 * openDisplay comes first and createSurfaces second, since the format check, the clearing and the
 * roles work on what these two leave in displayDevice. The layout must be computed before
 * prepareSurfaces, which places the overlay by it. The lock functions look their surface up by
 * role at each call, so the roles must be assigned before pixels are locked. A step that fails
 * keeps what was already made, and closeDisplay releases it.
 */
#include "display/display_device.h"

#include <algorithm>

#include "base/last_error.h"
#include "display/display_layout.h"
#include "display/surface_lock.h"
#include "settings/player_settings.h"

namespace korvel {

// Owns the display object, the primary and the picture surface. Back buffers belong to their
// chains and the three roles are second names for surfaces held here, so neither may be released
// separately.
DisplayDevice displayDevice;

namespace {

// Must clamp as computeLayout and composePlan do: the overlay's size and its rectangles are built
// from this N, and another value would no longer match the grid that is composed.
int32_t gridSide() { return std::clamp<int32_t>(playerSettings.gridSide, 1, 6); }

bool overlayMode() { return playerSettings.overlay == 1; }

// Gives the row step in pixels, not bytes: a pitch of 1280 bytes becomes 640, ready to add to a
// uint16_t pointer. With no surface or a failed lock it returns 0, leaves both outputs as they
// were, and there is nothing to unlock.
int lockSurface(DisplaySurface* surface, uint16_t** pixels, int32_t* pitch) {
  if (surface == nullptr) return 0;
  uint16_t* p = nullptr;
  int32_t pitchBytes = 0;
  if (displayOps().lock(surface, &p, &pitchBytes) != kDisplayOk) return 0;
  *pixels = p;
  *pitch = pitchBytes / 2;
  return 1;
}

void unlockSurface(DisplaySurface* surface) {
  if (surface != nullptr) displayOps().unlock(surface);
}

// These adapters fit the role functions to SurfaceLocker's signature; the context pointer is
// ignored because the surface is found through displayDevice.
int lockFrame(void*, uint16_t** pixels, int32_t* pitch) { return lockFrameSurface(pixels, pitch); }
void unlockFrame(void*) { unlockFrameSurface(); }
int lockDraw(void*, uint16_t** pixels, int32_t* pitch) { return lockDrawSurface(pixels, pitch); }
void unlockDraw(void*) { unlockDrawSurface(); }

}  // namespace

int openDisplay(Window* window) {
  const DisplayOps& ops = displayOps();
  if (ops.create(&displayDevice.directDraw) != kDisplayOk) {
    displayDevice.directDraw = nullptr;
    setLastError("DirectDrawCreate error");
    return 0;
  }
  // A failure here leaves the object created above in place, so closeDisplay is still needed to
  // release it.
  if (ops.setCooperativeLevel(displayDevice.directDraw, window) != kDisplayOk) {
    setLastError("DirectDraw SetCooperativeLevel error");
    return 0;
  }
  return 1;
}

int createSurfaces(uint32_t width, uint32_t height) {
  const DisplayOps& ops = displayOps();
  DisplayDevice& d = displayDevice;
  if (d.directDraw == nullptr) {
    setLastError("DirectDraw SetDisplayMode error");
    return 0;
  }
  const PlayerSettings& settings = playerSettings;
  // Tested before the mode is switched, so an oversized request leaves the display mode as it was.
  if (settings.screenWidth > kMaxScreenWidth || settings.screenHeight > kMaxScreenHeight) {
    reportReason("screen size %d x %d is larger than %d x %d (set by %s)", settings.screenWidth,
                 settings.screenHeight, kMaxScreenWidth, kMaxScreenHeight,
                 settings.screenSizeFrom[0] != '\0' ? settings.screenSizeFrom : "the settings");
    setLastError("DirectDraw SetDisplayMode error");
    return 0;
  }
  if (ops.setDisplayMode(d.directDraw, settings.screenWidth, settings.screenHeight, 16) != kDisplayOk) {
    reportReason("DirectDraw SetDisplayMode error: %d x %d, 16-bit", settings.screenWidth, settings.screenHeight);
    setLastError("DirectDraw SetDisplayMode error");
    return 0;
  }
  const bool overlay = overlayMode();
  SurfaceRequest primary;
  primary.kind = kSurfacePrimary;
  // In overlay mode the overlay is what flips, so the primary needs a back buffer in flip mode
  // alone.
  primary.backBufferCount = overlay ? 0 : 1;
  if (ops.createSurface(d.directDraw, primary, &d.primarySurface) != kDisplayOk) {
    d.primarySurface = nullptr;
    setLastError("DirectDraw CreateSurface error");
    return 0;
  }
  if (!overlay && ops.getAttachedSurface(d.primarySurface, &d.backBuffer) != kDisplayOk) {
    d.backBuffer = nullptr;
    setLastError("DirectDraw GetAttachedSurface error");
    return 0;
  }
  // Sizes beyond 32 bits are left to the surface maker to refuse.
  const int64_t n = gridSide();
  // The overlay holds the whole grid at movie size, while flip mode needs room for one frame: a
  // 320 x 240 movie with N = 3 gives an overlay of 960 x 720, or a picture surface of 320 x 240.
  // The product is taken in 64 bits because width times 6 may not fit in 32.
  const int64_t w = overlay ? int64_t{width} * n : int64_t{width};
  const int64_t h = overlay ? int64_t{height} * n : int64_t{height};
  SurfaceRequest picture;
  picture.kind = overlay ? kSurfaceOverlay : kSurfaceOffscreen;
  picture.width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  picture.height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  picture.backBufferCount = overlay ? 2 : 0;
  if (ops.createSurface(d.directDraw, picture, &d.pictureSurface) != kDisplayOk) {
    d.pictureSurface = nullptr;
    reportReason("DirectDraw CreateSurface(offscreenplain or overlay) error: %s of %lld x %lld", overlay ? "overlay" : "picture",
                 static_cast<long long>(w), static_cast<long long>(h));
    setLastError("DirectDraw CreateSurface(offscreenplain or overlay) error");
    return 0;
  }
  // One movie picture without the factor N; showOverlay and the composition apply the grid
  // themselves.
  d.width = static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX));
  d.height = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
  if (overlay) {
    if (ops.getAttachedSurface(d.pictureSurface, &d.overlayBack) != kDisplayOk) {
      d.overlayBack = nullptr;
      setLastError("DirectDraw GetAttachedSurface for overlay error");
      return 0;
    }
    if (ops.getAttachedSurface(d.pictureSurface, &d.overlayDraw) != kDisplayOk) {
      d.overlayDraw = nullptr;
      setLastError("DirectDraw GetAttachedSurface3 for overlay error");
      return 0;
    }
  }
  return 1;
}

int32_t pixelLayoutOf(const PixelMasks& m) {
  if (m.red == 0xF800 && m.green == 0x07E0 && m.blue == 0x001F) return 0;
  if (m.red == 0x7C00 && m.green == 0x03E0 && m.blue == 0x001F) return 1;
  return -1;
}

// Needs the primary surface, whose masks decide the layout: 7C00, 03E0, 001F give 1. rgb555 is
// written on success alone, and any other masks end in an error that names them.
int detectPixelFormat() {
  PixelMasks masks;
  if (displayDevice.primarySurface == nullptr ||
      displayOps().getPixelFormat(displayDevice.primarySurface, &masks) != kDisplayOk) {
    setLastError("GetSurfaceDesc error");
    return 0;
  }
  const int32_t layout = pixelLayoutOf(masks);
  if (layout < 0) {
    setLastErrorf("unknown RGB:%04X,%04X,%04X", masks.red, masks.green, masks.blue);
    return 0;
  }
  displayDevice.rgb555 = layout;
  return 1;
}

void clearSurface(DisplaySurface* surface) {
  if (surface != nullptr) displayOps().colorFill(surface, 0);
}

// Maps the grid at movie size onto the grid on the screen, and the difference between the two
// rectangles is the zoom. With N = 2, a 320 x 240 movie and copies of 400 x 240, a 640 x 480
// source fills an 800 x 480 target. A failure shows in the return value; prepareSurfaces turns it
// into LastError.
int showOverlay() {
  const DisplayDevice& d = displayDevice;
  if (d.pictureSurface == nullptr || d.primarySurface == nullptr) return 0;
  const int32_t n = gridSide();
  const DisplayLayout& l = displayLayout;
  const DisplayRect source{0, 0, d.width * n, d.height * n};
  const DisplayRect target{l.originX, l.originY, l.originX + n * l.copyWidth, l.originY + n * l.copyHeight};
  return displayOps().updateOverlay(d.pictureSurface, source, d.primarySurface, target) == kDisplayOk ? 1 : 0;
}

// Both buffers of a flip chain are cleared because each comes to the screen in turn, and old
// pixels around the grid would show. The overlay's surfaces are blanked before showOverlay makes
// them visible.
int prepareSurfaces() {
  DisplayDevice& d = displayDevice;
  clearSurface(d.primarySurface);
  if (!overlayMode()) {
    clearSurface(d.backBuffer);
    return 1;
  }
  clearSurface(d.pictureSurface);
  clearSurface(d.overlayBack);
  clearSurface(d.overlayDraw);
  if (!showOverlay()) {
    setLastError("DirectDraw UpdateOverlay error");
    return 0;
  }
  return 1;
}

// Copies pointers without taking ownership, so it has to run again whenever the surfaces are
// remade. The benchmark test comes first because it overrides the choice for both overlay and flip
// mode.
void assignSurfaceRoles() {
  DisplayDevice& d = displayDevice;
  const bool overlay = overlayMode();
  if (playerSettings.benchMode == 1) {
    // Drawn straight onto the visible surface and never flipped; the cascade's memory of
    // the picture presented last is a back buffer that presentScreen fills.
    d.frameSurface = d.pictureSurface;
    d.drawSurface = overlay ? d.pictureSurface : d.primarySurface;
    d.cascadeSource = overlay ? d.overlayBack : d.backBuffer;
  } else if (overlay) {
    // Frame and draw are one surface here: the decoded frame lands directly in the first cell, and
    // composeScreen skips its stretch.
    d.frameSurface = d.overlayDraw;
    d.drawSurface = d.overlayDraw;
    d.cascadeSource = d.pictureSurface;
  } else {
    d.frameSurface = d.pictureSurface;
    d.drawSurface = d.backBuffer;
    // After a flip the front surface holds the picture presented last, which is what the cascade
    // has to read while the next one is built in the back buffer.
    d.cascadeSource = d.primarySurface;
  }
}

// The null tests let it run after a setup that stopped anywhere, and the reset below makes a
// second call harmless. Surfaces go before the object that created them.
void closeDisplay() {
  DisplayDevice& d = displayDevice;
  const DisplayOps& ops = displayOps();
  if (d.primarySurface != nullptr) ops.releaseSurface(d.primarySurface);
  if (d.pictureSurface != nullptr) ops.releaseSurface(d.pictureSurface);
  if (d.directDraw != nullptr) ops.releaseObject(d.directDraw);
  // The attached buffers and the roles end with their chains.
  const int32_t rgb555 = d.rgb555;
  d = DisplayDevice{};
  // The detected pixel layout survives the reset and stays readable until the next detection.
  d.rgb555 = rgb555;
}

int readVisiblePicture(uint16_t* out) {
  if (displayDevice.directDraw == nullptr || out == nullptr) return 0;
  return displayOps().readVisiblePicture(displayDevice.directDraw, out) == kDisplayOk ? 1 : 0;
}

void refreshVisiblePicture() {
  const DisplayOps& ops = displayOps();
  // The refresh entry is optional in the operations table, so it is tested before the call.
  if (displayDevice.directDraw != nullptr && ops.refresh != nullptr) ops.refresh(displayDevice.directDraw);
}

// Both outputs are written in every case. The 0 x 0 of a closed display makes scaleFrame's bounds
// test turn away any cell that has a size.
void visiblePictureSize(int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  if (displayDevice.directDraw != nullptr) displayOps().modeSize(displayDevice.directDraw, &w, &h);
  *width = w;
  *height = h;
}

// A successful lock must be paired with the unlock of the same role, and the roles must not be
// reassigned in between, or the unlock would reach another surface.
int lockFrameSurface(uint16_t** pixels, int32_t* pitch) { return lockSurface(displayDevice.frameSurface, pixels, pitch); }
void unlockFrameSurface() { unlockSurface(displayDevice.frameSurface); }
int lockDrawSurface(uint16_t** pixels, int32_t* pitch) { return lockSurface(displayDevice.drawSurface, pixels, pitch); }
void unlockDrawSurface() { unlockSurface(displayDevice.drawSurface); }

SurfaceLocker frameSurfaceLocker() { return SurfaceLocker{lockFrame, unlockFrame, nullptr}; }
SurfaceLocker drawSurfaceLocker() { return SurfaceLocker{lockDraw, unlockDraw, nullptr}; }

}  // namespace korvel

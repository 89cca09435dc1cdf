// The DirectDraw display backend: the display service over IDirectDraw and
// IDirectDrawSurface, in exclusive full-screen mode on the main window.
//
// Surfaces: the primary (with its flip chain) and the overlay are DirectDraw's own; plain
// surfaces are made in system memory, where decoding and the row scalers write fastest
// and nothing is ever lost. DisplaySurface handles wrap the DirectDraw surfaces; a back
// buffer fetched with getAttachedSurface is a handle of its own that keeps DirectDraw's
// reference until its chain or the object is released. Through a flip the interfaces keep
// their roles (the front stays the front), as DirectDraw rotates the memory behind them.
//
// Scaling blits are done here on locked pixels with the nearest-neighbour rule shared with
// the other backends, so that every edition shows the same pixels; unscaled copies and
// fills are DirectDraw's. A surface reported lost is restored once and the lock reported
// busy, so that a caller's lock retry (which has a time limit) can succeed after a switch
// back to the program.
//
// Main thread only, like every display call.
#include <windows.h>
#include <ddraw.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/display.h"
#include "platform/soft_surfaces.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_window.h"

namespace korvel {

namespace {

// Handle behind each DisplaySurface the callers hold. It owns one DirectDraw reference in native.
// Once dropSurface has given that reference back, native is null but the handle stays in the
// object's list, so an old pointer can still be tested by usable until ddReleaseObject frees it.
struct DdSurface {
  DisplaySurface base;  // first member: a DisplaySurface* of this backend is a DdSurface*
  IDirectDrawSurface* native = nullptr;
  DdSurface* root = nullptr;  // the chain's front for a fetched back buffer, else nullptr
  SurfaceKind kind = kSurfacePrimary;
  // Size in pixels as recorded when the handle was made; the rectangle checks use it without
  // asking DirectDraw again.
  int32_t width = 0;
  int32_t height = 0;
};
// The casts in ddOf between DisplaySurface* and DdSurface* hold only for a standard-layout struct
// with base at offset 0. A virtual function or a private member next to the public ones would
// break them, and this line stops the build.
static_assert(std::is_standard_layout_v<DdSurface>);

// Per-object state, reached through DisplayObject::backend. The handles sit behind unique_ptr, so
// primary, overlay and every root pointer stay valid when the vector grows.
struct DdObject {
  IDirectDraw* dd = nullptr;
  HWND window = nullptr;
  // Zero until ddSetDisplayMode has succeeded; ddCreateSurface takes a zero width as "no mode yet"
  // and refuses the primary.
  int32_t modeWidth = 0;
  int32_t modeHeight = 0;
  int32_t nextId = 1;
  std::vector<std::unique_ptr<DdSurface>> surfaces;
  DdSurface* primary = nullptr;
  DdSurface* overlay = nullptr;
  // True from a successful ddUpdateOverlay until the overlay is dropped. The two rectangles below
  // have meaning only while it is true.
  bool overlayShown = false;
  DisplayRect overlaySource;
  DisplayRect overlayTarget;
  // Work buffers kept between calls so that a scaled copy need not allocate each time. All
  // surfaces of the object share them, which relies on the calls coming from one thread.
  std::vector<int32_t> columnMap;
  std::vector<uint16_t> scratch;
};

DdObject* ddOf(DisplayObject* object) { return object != nullptr ? static_cast<DdObject*>(object->backend) : nullptr; }
// A null pointer stays null through the cast. The surface must come from this backend, since
// nothing here can tell a foreign one apart.
DdSurface* ddOf(DisplaySurface* surface) { return reinterpret_cast<DdSurface*>(surface); }

// Folds DirectDraw's codes into the display service's few results. Busy means that a later retry
// may work, which is why a lost surface counts as busy and not as failed; codes not listed become
// kDisplayFailed.
int resultOf(HRESULT r) {
  switch (r) {
    case DD_OK: return kDisplayOk;
    case DDERR_SURFACEBUSY:
    case DDERR_WASSTILLDRAWING:
    case DDERR_SURFACELOST: return kDisplayBusy;
    case DDERR_OUTOFMEMORY:
    case DDERR_OUTOFVIDEOMEMORY: return kDisplayNoMemory;
    case DDERR_UNSUPPORTED:
    case DDERR_UNSUPPORTEDMODE:
    case DDERR_INVALIDMODE:
    case DDERR_NOOVERLAYHW:
    case DDERR_NOFLIPHW: return kDisplayUnsupported;
    case DDERR_INVALIDPARAMS:
    case DDERR_INVALIDRECT:
    case DDERR_INVALIDOBJECT: return kDisplayInvalid;
    default: return kDisplayFailed;
  }
}

// Gate for the calls that use a surface: false for null, for a handle whose chain was released,
// and for one without a live owner. It reads the handle itself, so it must not be given a pointer
// kept beyond ddReleaseObject.
bool usable(DisplaySurface* surface) {
  return surface != nullptr && ddOf(surface)->native != nullptr && ddOf(surface->owner) != nullptr;
}

// Right and bottom are exclusive, and empty or reversed rectangles fail. On a 640 x 480 surface
// {0, 0, 640, 480} passes, while {0, 0, 641, 480} and {5, 5, 5, 9} do not. The pixel loops do no
// clipping of their own and depend on this test.
bool rectInside(const DisplayRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

RECT rectOf(const DisplayRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Wraps a DirectDraw surface in a new handle and appends it to the object's list. On success the
// handle takes over the caller's reference; on nullptr the caller still owns it and has to release
// it, as both callers do.
DdSurface* addSurface(DisplayObject* object, IDirectDrawSurface* native, SurfaceKind kind, int32_t width,
                      int32_t height, DdSurface* root) {
  DdObject* d = ddOf(object);
  auto s = std::unique_ptr<DdSurface>(new (std::nothrow) DdSurface);
  if (!s) return nullptr;
  s->base.owner = object;
  s->base.id = d->nextId++;
  s->native = native;
  s->root = root;
  s->kind = kind;
  s->width = width;
  s->height = height;
  DdSurface* raw = s.get();
  // Growing the list may throw. The handle is then freed here and the failure goes out as nullptr,
  // so no exception leaves the backend.
  try {
    d->surfaces.push_back(std::move(s));
  } catch (...) {
    return nullptr;
  }
  return raw;
}

// Drops one handle and DirectDraw's reference behind it.
void dropSurface(DdObject* d, DdSurface* s) {
  // Clearing native afterwards makes a second drop harmless, which ddReleaseObject relies on when
  // it passes over the back buffers again.
  if (s->native != nullptr) s->native->Release();
  s->native = nullptr;
  if (d->primary == s) d->primary = nullptr;
  // With the overlay gone its stored rectangles are stale, so ddReadVisiblePicture must no longer
  // draw it.
  if (d->overlay == s) {
    d->overlay = nullptr;
    d->overlayShown = false;
  }
}

// Locks a surface for the scaling copies and the read-back, waiting as DirectDraw does.
bool lockWaiting(DdSurface* s, DDSURFACEDESC& desc, DWORD flags) {
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  HRESULT r = s->native->Lock(nullptr, &desc, DDLOCK_WAIT | flags, nullptr);
  // One retry after a restore. Restore gives the surface memory again but not its old pixels, so
  // the contents are undefined until somebody draws.
  if (r == DDERR_SURFACELOST && s->native->Restore() == DD_OK) r = s->native->Lock(nullptr, &desc, DDLOCK_WAIT | flags, nullptr);
  return r == DD_OK && desc.lpSurface != nullptr;
}

// Makes the handle and its backend state together: either both exist and are linked, or everything
// is freed and *out stays null.
int ddCreate(DisplayObject** out) {
  if (out == nullptr) return kDisplayInvalid;
  *out = nullptr;
  auto* object = new (std::nothrow) DisplayObject;
  auto* d = new (std::nothrow) DdObject;
  if (object == nullptr || d == nullptr) {
    // One of the two may have been allocated; deleting the null one does nothing.
    delete object;
    delete d;
    return kDisplayNoMemory;
  }
  const HRESULT r = DirectDrawCreate(nullptr, &d->dd, nullptr);
  if (r != DD_OK || d->dd == nullptr) {
    delete object;
    delete d;
    return kDisplayFailed;
  }
  object->backend = d;
  *out = object;
  return kDisplayOk;
}

int ddSetCooperativeLevel(DisplayObject* object, Window* window) {
  DdObject* d = ddOf(object);
  if (d == nullptr) return kDisplayInvalid;
  HWND hwnd = win32WindowHandle(window);
  if (hwnd == nullptr) return kDisplayUnsupported;
  // Stored before the result is known, so ddReleaseObject restores the mode and the normal level
  // even when this request failed.
  d->window = hwnd;
  return resultOf(d->dd->SetCooperativeLevel(hwnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE));
}

int ddSetDisplayMode(DisplayObject* object, int32_t width, int32_t height, int32_t bits) {
  DdObject* d = ddOf(object);
  // Sizes are judged before the depth: 0 x 480 is invalid at any depth, while 640 x 480 at 32 bits
  // is unsupported.
  if (d == nullptr || width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return kDisplayInvalid;
  // All pixel access in this backend goes through uint16_t, so no other depth can be let in.
  if (bits != 16) return kDisplayUnsupported;
  const int r = resultOf(d->dd->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), 16));
  if (r != kDisplayOk) return r;
  // Kept in both structs and written only after the switch succeeded, so a refused mode leaves the
  // former size in force.
  d->modeWidth = width;
  d->modeHeight = height;
  object->modeWidth = width;
  object->modeHeight = height;
  return kDisplayOk;
}

// Fills the whole surface. The colour is a raw 16-bit value in the surface's own pixel format;
// nothing is converted here.
int ddColorFill(DisplaySurface* surface, uint16_t colour) {
  if (!usable(surface)) return kDisplayInvalid;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour;
  return resultOf(ddOf(surface)->native->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
}

// Builds the description by kind, creates the surface, wraps it and fills it with 0. The order of
// calls matters for the primary: ddSetDisplayMode has to come first. No pixel format is requested,
// so DirectDraw uses that of the display mode.
int ddCreateSurface(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out) {
  DdObject* d = ddOf(object);
  if (d == nullptr || out == nullptr) return kDisplayInvalid;
  *out = nullptr;
  if (request.backBufferCount < 0 || request.backBufferCount > 2) return kDisplayInvalid;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;  // 108 bytes in 32-bit builds, larger in 64-bit ones
  desc.dwFlags = DDSD_CAPS;
  int32_t width = request.width;
  int32_t height = request.height;
  switch (request.kind) {
    case kSurfacePrimary:
      if (d->modeWidth == 0) return kDisplayUnsupported;
      desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
      // The size in the request is ignored for the primary; it always covers the mode.
      width = d->modeWidth;
      height = d->modeHeight;
      break;
    case kSurfaceOffscreen:
      // Only the primary and the overlay can have a flip chain.
      if (request.backBufferCount != 0) return kDisplayUnsupported;
      desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
      break;
    case kSurfaceOverlay:
      desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
      break;
    default:
      return kDisplayInvalid;
  }
  // The primary must be described without a size, since DirectDraw takes it from the mode and
  // rejects DDSD_WIDTH and DDSD_HEIGHT there.
  if (request.kind != kSurfacePrimary) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return kDisplayInvalid;
    desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
  }
  if (request.backBufferCount > 0) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = static_cast<DWORD>(request.backBufferCount);
    // A flip chain is created as one complex surface: a count of 2 gives a front and two back
    // buffers from this single call, and releasing the front frees them all.
    desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  }
  IDirectDrawSurface* native = nullptr;
  const int r = resultOf(d->dd->CreateSurface(&desc, &native, nullptr));
  if (r != kDisplayOk) return r;
  DdSurface* s = addSurface(object, native, request.kind, width, height, nullptr);
  if (s == nullptr) {
    native->Release();
    return kDisplayNoMemory;
  }
  if (request.kind == kSurfacePrimary) d->primary = s;
  if (request.kind == kSurfaceOverlay) d->overlay = s;
  // New surface memory holds arbitrary pixels. The result is not looked at, so a failed fill does
  // not fail the creation.
  ddColorFill(&s->base, 0);
  *out = &s->base;
  return kDisplayOk;
}

// Each successful call adds another handle with its own reference, even for the same back buffer,
// so callers should fetch it once and keep it. The handle takes kind and size from the one passed
// in.
int ddGetAttachedSurface(DisplaySurface* front, DisplaySurface** out) {
  if (!usable(front) || out == nullptr) return kDisplayInvalid;
  *out = nullptr;
  DdSurface* f = ddOf(front);
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface* back = nullptr;
  const int r = resultOf(f->native->GetAttachedSurface(&caps, &back));
  // The handle was checked above, so a complaint about parameters is reported as a surface that
  // has no such buffer.
  if (r != kDisplayOk) return r == kDisplayInvalid ? kDisplayUnsupported : r;
  // The root is always the chain's front, also when the call starts from a back buffer's handle.
  // ddReleaseSurface compares roots just one level deep and would miss a longer link.
  DdSurface* s = addSurface(front->owner, back, f->kind, f->width, f->height, f->root != nullptr ? f->root : f);
  if (s == nullptr) {
    back->Release();
    return kDisplayNoMemory;
  }
  *out = &s->base;
  return kDisplayOk;
}

int ddGetPixelFormat(DisplaySurface* surface, PixelMasks* out) {
  if (!usable(surface) || out == nullptr) return kDisplayInvalid;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_PIXELFORMAT;
  const int r = resultOf(ddOf(surface)->native->GetSurfaceDesc(&desc));
  if (r != kDisplayOk) return r;
  out->red = desc.ddpfPixelFormat.dwRBitMask;
  out->green = desc.ddpfPixelFormat.dwGBitMask;
  out->blue = desc.ddpfPixelFormat.dwBBitMask;
  return kDisplayOk;
}

// Gives direct access to the pixels until ddUnlock. The pitch is in bytes and may exceed width *
// 2, so rows must be stepped by it.
int ddLock(DisplaySurface* surface, uint16_t** pixels, int32_t* pitchBytes) {
  if (!usable(surface) || pixels == nullptr || pitchBytes == nullptr) return kDisplayInvalid;
  IDirectDrawSurface* native = ddOf(surface)->native;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  // No DDLOCK_WAIT: a surface still being drawn to comes back as busy at once, and the caller
  // decides whether to retry.
  const HRESULT r = native->Lock(nullptr, &desc, 0, nullptr);
  if (r == DDERR_SURFACELOST) {
    native->Restore();
    return kDisplayBusy;
  }
  if (r != DD_OK) return resultOf(r);
  if (desc.lpSurface == nullptr) {
    native->Unlock(nullptr);
    return kDisplayFailed;
  }
  *pixels = static_cast<uint16_t*>(desc.lpSurface);
  *pitchBytes = static_cast<int32_t>(desc.lPitch);
  // Set only on success. The copies test this flag and turn away a handle that is still locked.
  surface->locked = true;
  return kDisplayOk;
}

int ddUnlock(DisplaySurface* surface) {
  if (!usable(surface)) return kDisplayInvalid;
  surface->locked = false;
  return resultOf(ddOf(surface)->native->Unlock(nullptr));
}

// A scaled copy, or any copy within one surface, on locked pixels.
int softwareCopy(DdSurface* t, const DisplayRect& tr, DdSurface* s, const DisplayRect& sr) {
  DdObject* d = ddOf(t->base.owner);
  const int32_t tw = tr.right - tr.left, th = tr.bottom - tr.top;
  const int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  DDSURFACEDESC sd;
  if (!lockWaiting(s, sd, DDLOCK_READONLY)) return kDisplayBusy;
  // The pitch comes in bytes and the pointers step in 16-bit pixels: 1280 bytes are 640 pixels.
  const int32_t sp = static_cast<int32_t>(sd.lPitch / 2);
  const uint16_t* src = static_cast<const uint16_t*>(sd.lpSurface) + static_cast<size_t>(sr.top) * sp + sr.left;
  // The source is copied out first, so that the target may be the same surface.
  try {
    d->scratch.resize(static_cast<size_t>(sw) * sh);
  } catch (...) {
    // Every way out after the lock has to unlock, or the surface would stay locked for later
    // calls.
    s->native->Unlock(nullptr);
    return kDisplayNoMemory;
  }
  for (int32_t y = 0; y < sh; ++y)
    std::memcpy(d->scratch.data() + static_cast<size_t>(y) * sw, src + static_cast<size_t>(y) * sp, static_cast<size_t>(sw) * 2);
  // Must come before the target is locked, because the target may be this very surface.
  s->native->Unlock(nullptr);
  DDSURFACEDESC td;
  if (!lockWaiting(t, td, 0)) return kDisplayBusy;
  const int32_t tp = static_cast<int32_t>(td.lPitch / 2);
  uint16_t* dst = static_cast<uint16_t*>(td.lpSurface) + static_cast<size_t>(tr.top) * tp + tr.left;
  // The scratch copy is packed, so its row step is the source width sw, while the target keeps its
  // own step tp.
  scalePixels(dst, tp, tw, th, d->scratch.data(), sw, sw, sh, d->columnMap);
  t->native->Unlock(nullptr);
  return kDisplayOk;
}

// Copies between surfaces of one object. Equal sizes on two different surfaces go to DirectDraw;
// 320 x 240 to 640 x 480, or any copy within one surface, goes to softwareCopy. Both rectangles
// must lie fully inside, as nothing is clipped.
int ddBlt(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source, const DisplayRect& sourceRect) {
  if (!usable(target) || !usable(source) || target->owner != source->owner) return kDisplayInvalid;
  if (target->locked || source->locked) return kDisplayBusy;
  DdSurface* t = ddOf(target);
  DdSurface* s = ddOf(source);
  if (!rectInside(targetRect, t->width, t->height) || !rectInside(sourceRect, s->width, s->height)) return kDisplayInvalid;
  const bool sameSize = targetRect.right - targetRect.left == sourceRect.right - sourceRect.left &&
                        targetRect.bottom - targetRect.top == sourceRect.bottom - sourceRect.top;
  // Compares the DirectDraw surfaces and not the handles, since two handles can stand for the same
  // back buffer.
  if (!sameSize || t->native == s->native) return softwareCopy(t, targetRect, s, sourceRect);
  RECT tr = rectOf(targetRect);
  RECT sr = rectOf(sourceRect);
  return resultOf(t->native->Blt(&tr, s->native, &sr, DDBLT_WAIT, nullptr));
}

int ddBltFast(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source, const DisplayRect& sourceRect) {
  if (!usable(target) || !usable(source) || target->owner != source->owner) return kDisplayInvalid;
  if (target->locked || source->locked) return kDisplayBusy;
  DdSurface* t = ddOf(target);
  DdSurface* s = ddOf(source);
  // Checked before the target rectangle is worked out from it, so that its width and height are
  // known to be positive and bounded.
  if (!rectInside(sourceRect, s->width, s->height)) return kDisplayInvalid;
  // The target has the source's size: x = 10 with a source from 20 to 52 gives 10 to 42.
  const DisplayRect targetRect{x, y, x + sourceRect.right - sourceRect.left, y + sourceRect.bottom - sourceRect.top};
  if (!rectInside(targetRect, t->width, t->height)) return kDisplayInvalid;
  if (t->native == s->native) return softwareCopy(t, targetRect, s, sourceRect);
  RECT sr = rectOf(sourceRect);
  return resultOf(t->native->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), s->native, &sr, DDBLTFAST_WAIT));
}

int ddFlip(DisplaySurface* front) {
  if (!usable(front)) return kDisplayInvalid;
  HRESULT r = ddOf(front)->native->Flip(nullptr, DDFLIP_WAIT);
  // After a restore the flip is tried once more; what it then shows is undefined until the program
  // has drawn new frames.
  if (r == DDERR_SURFACELOST && ddOf(front)->native->Restore() == DD_OK) r = ddOf(front)->native->Flip(nullptr, DDFLIP_WAIT);
  return resultOf(r);
}

int ddUpdateOverlay(DisplaySurface* overlay, const DisplayRect& sourceRect, DisplaySurface* primary,
                    const DisplayRect& targetRect) {
  if (!usable(overlay) || !usable(primary)) return kDisplayInvalid;
  DdSurface* o = ddOf(overlay);
  DdSurface* p = ddOf(primary);
  if (o->kind != kSurfaceOverlay || p->kind != kSurfacePrimary) return kDisplayInvalid;
  if (!rectInside(sourceRect, o->width, o->height) || !rectInside(targetRect, p->width, p->height)) return kDisplayInvalid;
  RECT sr = rectOf(sourceRect);
  RECT tr = rectOf(targetRect);
  const int r = resultOf(o->native->UpdateOverlay(&sr, p->native, &tr, DDOVER_SHOW, nullptr));
  if (r != kDisplayOk) return r;
  DdObject* d = ddOf(overlay->owner);
  // Remembered only after DirectDraw accepted the overlay. Its pixels never enter the primary's
  // memory, so ddReadVisiblePicture needs these rectangles to put the picture together.
  d->overlayShown = true;
  d->overlaySource = sourceRect;
  d->overlayTarget = targetRect;
  return kDisplayOk;
}

// Any handle of a chain may be passed, front or back buffer, and all of the chain's handles become
// unusable. A second call finds native null and changes nothing.
int ddReleaseSurface(DisplaySurface* surface) {
  if (surface == nullptr || ddOf(surface->owner) == nullptr) return kDisplayInvalid;
  DdObject* d = ddOf(surface->owner);
  DdSurface* s = ddOf(surface);
  DdSurface* root = s->root != nullptr ? s->root : s;
  // The whole chain goes: the fetched back buffers' references first, then the front's.
  for (auto& other : d->surfaces)
    if (other->root == root) dropSurface(d, other.get());
  dropSurface(d, root);
  return kDisplayOk;
}

// Tears down in order: back buffers, fronts, display mode, cooperative level, then DirectDraw
// itself. Deleting the state frees every handle, so no DisplaySurface* of this object may be
// touched afterwards.
int ddReleaseObject(DisplayObject* object) {
  DdObject* d = ddOf(object);
  if (d == nullptr) return kDisplayInvalid;
  for (auto& s : d->surfaces)
    if (s->root != nullptr) dropSurface(d, s.get());
  // The back buffers come by again here, but with native already null.
  for (auto& s : d->surfaces) dropSurface(d, s.get());
  // No window means that full-screen mode was never requested, so there is nothing to undo.
  if (d->window != nullptr) {
    d->dd->RestoreDisplayMode();
    d->dd->SetCooperativeLevel(d->window, DDSCL_NORMAL);
  }
  d->dd->Release();
  delete d;
  object->backend = nullptr;
  delete object;
  return kDisplayOk;
}

// Rebuilds what the screen shows: the primary's pixels with the overlay scaled over them. The
// caller provides room for modeWidth * modeHeight pixels, packed without row padding; 640 x 480
// needs 307200.
int ddReadVisiblePicture(DisplayObject* object, uint16_t* out) {
  DdObject* d = ddOf(object);
  if (d == nullptr || out == nullptr) return kDisplayInvalid;
  const int32_t w = d->modeWidth;
  const int32_t h = d->modeHeight;
  // Done before the lock, so a missing or unlockable primary leaves a picture of zeros along with
  // the error.
  std::fill(out, out + static_cast<size_t>(w) * h, 0);
  DDSURFACEDESC pd;
  if (d->primary == nullptr || d->primary->native == nullptr || !lockWaiting(d->primary, pd, DDLOCK_READONLY))
    return kDisplayUnsupported;
  const int32_t pp = static_cast<int32_t>(pd.lPitch / 2);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(out + static_cast<size_t>(y) * w, static_cast<const uint16_t*>(pd.lpSurface) + static_cast<size_t>(y) * pp,
                static_cast<size_t>(w) * 2);
  d->primary->native->Unlock(nullptr);
  DDSURFACEDESC od;
  // An overlay that cannot be locked is left out, and the call still succeeds with the primary
  // alone.
  if (d->overlay != nullptr && d->overlayShown && lockWaiting(d->overlay, od, DDLOCK_READONLY)) {
    const DisplayRect& s = d->overlaySource;
    const DisplayRect& t = d->overlayTarget;
    const int32_t op = static_cast<int32_t>(od.lPitch / 2);
    // Writes straight into the output at the overlay's target place. ddUpdateOverlay checked both
    // rectangles against the surfaces, and no check is repeated here.
    scalePixels(out + static_cast<size_t>(t.top) * w + t.left, w, t.right - t.left, t.bottom - t.top,
                static_cast<const uint16_t*>(od.lpSurface) + static_cast<size_t>(s.top) * op + s.left, op,
                s.right - s.left, s.bottom - s.top, d->columnMap);
    d->overlay->native->Unlock(nullptr);
  }
  return kDisplayOk;
}

// Either pointer may be null if that side is not wanted. Both sizes read 0 until a mode is set.
int ddModeSize(DisplayObject* object, int32_t* width, int32_t* height) {
  DdObject* d = ddOf(object);
  if (d == nullptr) return kDisplayInvalid;
  if (width != nullptr) *width = d->modeWidth;
  if (height != nullptr) *height = d->modeHeight;
  return kDisplayOk;
}

// Filled by position, so the entries must follow the member order of DisplayOps.
const DisplayOps kDirectDrawOps = {
    "directdraw",      ddCreate,           ddSetCooperativeLevel, ddSetDisplayMode, ddCreateSurface,
    ddGetAttachedSurface, ddGetPixelFormat, ddColorFill,          ddBlt,            ddBltFast,
    ddLock,            ddUnlock,           ddFlip,                ddUpdateOverlay,  ddReleaseSurface,
    ddReleaseObject,   ddReadVisiblePicture, ddModeSize,
    nullptr,  // refresh: DirectDraw's primary surface shows itself
};

}  // namespace

const DisplayOps* directDrawDisplayOps() { return &kDirectDrawOps; }

}  // namespace korvel

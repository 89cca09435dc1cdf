/*
 * Keeps 16-bit display surfaces in heap memory and does the fills, copies, flips and overlay
 * composition on the CPU. Each call finds its pixels through the surface's chain at the moment of
 * use, so a flip only has to reorder the chain's buffer pointers. A display mode must be set
 * before a primary is made, because the primary takes its size from the mode. Releasing a surface
 * frees the pixels but keeps the chain and surface records, marked as released, until
 * softReleaseObject deletes the whole object.
 */
#include "platform/soft_surfaces.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace korvel {

namespace {

// A released chain stays allocated in the object's list, so a handle kept after softReleaseSurface
// can still be tested here. After softReleaseObject the handle itself is gone and must not be
// passed in.
bool usable(const DisplaySurface* surface) {
  return surface != nullptr && surface->chain != nullptr && !surface->chain->released;
}

// Looked up afresh in each call because softFlip moves the pointers between positions. Needs a
// usable surface: after freeChain the entries are null.
uint16_t* bufferOf(const DisplaySurface* surface) { return surface->chain->buffers[surface->position]; }

// The lock flag sits on the surface, not the chain, so the surfaces of the object are searched for
// those that share this chain.
bool chainLocked(const DisplayObject* object, const SoftChain* chain) {
  for (const auto& s : object->surfaces)
    if (s->chain == chain && s->locked) return true;
  return false;
}

// A rectangle that is not empty and lies inside width × height.
bool rectInside(const DisplayRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

// The source index for target index i of count targets over span sources: the centre
// of each target pixel, so that the first and last targets take the first and last
// sources and equal spans copy one to one.
inline int32_t nearest(int64_t i, int64_t count, int64_t span) {
  // Two sources over four targets give 2/8, 6/8, 10/8 and 14/8, that is 0, 0, 1, 1. For i below
  // count the result stays below span, since 2 * i + 1 is less than 2 * count.
  return static_cast<int32_t>(((2 * i + 1) * span) / (2 * count));
}

void freeChain(SoftChain* chain) {
  // The entries are set to null but not removed, so a second call on the same chain frees only
  // null pointers and does nothing. softReleaseObject relies on this.
  for (uint16_t*& b : chain->buffers) {
    std::free(b);
    b = nullptr;
  }
  chain->released = true;
  chain->shown = false;
}

}  // namespace

int softCreate(DisplayObject** out) {
  if (out == nullptr) return kDisplayInvalid;
  *out = new (std::nothrow) DisplayObject;
  return *out != nullptr ? kDisplayOk : kDisplayNoMemory;
}

int softSetDisplayMode(DisplayObject* object, int32_t width, int32_t height, int32_t bits) {
  if (object == nullptr) return kDisplayInvalid;
  // Tested before either field is written, so a refused mode leaves the previous one in force.
  if (bits != 16 || width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return kDisplayUnsupported;
  object->modeWidth = width;
  object->modeHeight = height;
  return kDisplayOk;
}

int softCreateSurface(DisplayObject* object, const SurfaceRequest& request, DisplaySurface** out) {
  if (object == nullptr || out == nullptr) return kDisplayInvalid;
  *out = nullptr;
  int32_t width = request.width;
  int32_t height = request.height;
  if (request.kind == kSurfacePrimary) {
    // A width of 0 means that no mode has been set yet.
    if (object->modeWidth == 0) return kDisplayUnsupported;
    if (object->primary != nullptr && !object->primary->released) return kDisplayInvalid;
    // The size in the request is ignored for a primary.
    width = object->modeWidth;
    height = object->modeHeight;
  } else if (request.kind == kSurfaceOverlay) {
    if (object->overlay != nullptr && !object->overlay->released) return kDisplayUnsupported;
  }
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return kDisplayInvalid;
  // 0 makes a single buffer, which can be neither flipped nor asked for an attached surface.
  if (request.backBufferCount < 0 || request.backBufferCount > 2) return kDisplayInvalid;

  auto chain = std::make_unique<SoftChain>();
  chain->kind = request.kind;
  chain->width = width;
  chain->height = height;
  // Rows are padded, so that a caller that forgets the pitch shows it at once.
  chain->pitch = ((width + 15) & ~15) + 16;
  // A width of 640 gives a pitch of 656 pixels and 641 gives 672; at 640 × 480 each buffer takes
  // 656 * 480 * 2 = 629760 bytes.
  const size_t bytes = static_cast<size_t>(chain->pitch) * static_cast<size_t>(height) * 2;
  // The bound is inclusive because the front buffer comes on top of the back buffers.
  for (int32_t i = 0; i <= request.backBufferCount; ++i) {
    auto* b = static_cast<uint16_t*>(std::calloc(1, bytes));
    if (b == nullptr) {
      // SoftChain holds raw pointers and has no destructor that frees them, so the buffers made so
      // far must be freed by hand. The object has not been changed yet.
      freeChain(chain.get());
      return kDisplayNoMemory;
    }
    chain->buffers.push_back(b);
  }
  auto front = std::make_unique<DisplaySurface>();
  front->owner = object;
  front->chain = chain.get();
  front->position = 0;
  // Surfaces leave the list only with the object, so an id is not used twice.
  front->id = static_cast<int32_t>(object->surfaces.size()) + 1;
  *out = front.get();
  // The raw pointers are taken before the moves below; they stay valid because moving a unique_ptr
  // does not move what it owns.
  if (request.kind == kSurfacePrimary) object->primary = chain.get();
  if (request.kind == kSurfaceOverlay) object->overlay = chain.get();
  object->chains.push_back(std::move(chain));
  object->surfaces.push_back(std::move(front));
  return kDisplayOk;
}

// The back surface is made on the first request and found again on later ones, so repeated calls
// give the same handle. Only position 1 can be had this way, even when the chain has a third
// buffer.
int softGetAttachedSurface(DisplaySurface* front, DisplaySurface** out) {
  if (!usable(front) || out == nullptr || front->position != 0) return kDisplayInvalid;
  *out = nullptr;
  if (front->chain->buffers.size() < 2) return kDisplayUnsupported;
  DisplayObject* object = front->owner;
  for (const auto& s : object->surfaces) {
    if (s->chain == front->chain && s->position == 1) {
      *out = s.get();
      return kDisplayOk;
    }
  }
  auto back = std::make_unique<DisplaySurface>();
  back->owner = object;
  back->chain = front->chain;
  back->position = 1;
  back->id = static_cast<int32_t>(object->surfaces.size()) + 1;
  *out = back.get();
  object->surfaces.push_back(std::move(back));
  return kDisplayOk;
}

int softGetPixelFormat(DisplaySurface* surface, PixelMasks* out) {
  if (!usable(surface) || out == nullptr) return kDisplayInvalid;
  *out = surface->owner->masks;
  return kDisplayOk;
}

int softColorFill(DisplaySurface* surface, uint16_t colour) {
  if (!usable(surface)) return kDisplayInvalid;
  if (surface->locked) return kDisplayBusy;
  const SoftChain& c = *surface->chain;
  uint16_t* row = bufferOf(surface);
  // Only the visible width is filled; the padding at the end of each row keeps its contents.
  for (int32_t y = 0; y < c.height; ++y, row += c.pitch) std::fill(row, row + c.width, colour);
  return kDisplayOk;
}

// Source and target must not overlap, since target rows are written while source rows are still to
// be read. softBlt copies its source out first for that reason.
void scalePixels(uint16_t* dst, int32_t dstPitch, int32_t tw, int32_t th, const uint16_t* src, int32_t srcPitch,
                 int32_t sw, int32_t sh, std::vector<int32_t>& columnMap) {
  columnMap.resize(static_cast<size_t>(tw));
  int32_t* map = columnMap.data();
  // The column positions are the same for every row, so they are worked out once and the inner
  // loop needs no division.
  for (int32_t x = 0; x < tw; ++x) map[x] = nearest(x, tw, sw);
  for (int32_t y = 0; y < th; ++y) {
    const uint16_t* s = src + static_cast<size_t>(nearest(y, th, sh)) * srcPitch;
    uint16_t* d = dst + static_cast<size_t>(y) * dstPitch;
    for (int32_t x = 0; x < tw; ++x) d[x] = s[map[x]];
  }
}

int softBlt(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source,
            const DisplayRect& sourceRect) {
  if (!usable(target) || !usable(source) || target->owner != source->owner) return kDisplayInvalid;
  if (target->locked || source->locked) return kDisplayBusy;
  const SoftChain& tc = *target->chain;
  const SoftChain& sc = *source->chain;
  // Nothing is clipped: a rectangle that reaches even one pixel outside its surface fails the
  // whole call.
  if (!rectInside(targetRect, tc.width, tc.height) || !rectInside(sourceRect, sc.width, sc.height))
    return kDisplayInvalid;
  DisplayObject* object = target->owner;
  const int32_t tw = targetRect.right - targetRect.left;
  const int32_t th = targetRect.bottom - targetRect.top;
  const int32_t sw = sourceRect.right - sourceRect.left;
  const int32_t sh = sourceRect.bottom - sourceRect.top;

  const uint16_t* src = bufferOf(source) + static_cast<size_t>(sourceRect.top) * sc.pitch + sourceRect.left;
  int32_t srcPitch = sc.pitch;
  uint16_t* dst = bufferOf(target) + static_cast<size_t>(targetRect.top) * tc.pitch + targetRect.left;
  if (bufferOf(source) == bufferOf(target)) {
    // Within one surface the source is read whole before anything is written.
    object->copyScratch.resize(static_cast<size_t>(sw) * sh);
    for (int32_t y = 0; y < sh; ++y)
      std::memcpy(object->copyScratch.data() + static_cast<size_t>(y) * sw, src + static_cast<size_t>(y) * srcPitch,
                  static_cast<size_t>(sw) * 2);
    src = object->copyScratch.data();
    // The copy has no padding, so its rows lie sw pixels apart and no longer sc.pitch.
    srcPitch = sw;
  }
  // At equal sizes nearest would map every index to itself, so whole rows can be copied. memcpy is
  // allowed because a source in the same buffer has already been moved to the scratch.
  if (tw == sw && th == sh) {
    for (int32_t y = 0; y < th; ++y)
      std::memcpy(dst + static_cast<size_t>(y) * tc.pitch, src + static_cast<size_t>(y) * srcPitch,
                  static_cast<size_t>(tw) * 2);
    return kDisplayOk;
  }
  scalePixels(dst, tc.pitch, tw, th, src, srcPitch, sw, sh, object->columnMap);
  return kDisplayOk;
}

int softBltFast(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source,
                const DisplayRect& sourceRect) {
  if (!usable(target) || !usable(source) || target->owner != source->owner) return kDisplayInvalid;
  if (target->locked || source->locked) return kDisplayBusy;
  const SoftChain& tc = *target->chain;
  const SoftChain& sc = *source->chain;
  if (!rectInside(sourceRect, sc.width, sc.height)) return kDisplayInvalid;
  const int32_t w = sourceRect.right - sourceRect.left;
  const int32_t h = sourceRect.bottom - sourceRect.top;
  const DisplayRect targetRect{x, y, x + w, y + h};
  if (x < 0 || y < 0 || !rectInside(targetRect, tc.width, tc.height)) return kDisplayInvalid;
  const uint16_t* src = bufferOf(source) + static_cast<size_t>(sourceRect.top) * sc.pitch + sourceRect.left;
  uint16_t* dst = bufferOf(target) + static_cast<size_t>(y) * tc.pitch + x;
  // Overlap on one surface: rows are taken in the order that reads each source row
  // before it is overwritten, and memmove handles the overlap within a row.
  const bool bottomUp = bufferOf(source) == bufferOf(target) && y > sourceRect.top;
  for (int32_t i = 0; i < h; ++i) {
    // Moving three rows from top 0 to y 1 copies row 2, then 1, then 0. From the top down, row 0
    // would overwrite row 1 before it was read.
    const int32_t row = bottomUp ? h - 1 - i : i;
    std::memmove(dst + static_cast<size_t>(row) * tc.pitch, src + static_cast<size_t>(row) * sc.pitch,
                 static_cast<size_t>(w) * 2);
  }
  return kDisplayOk;
}

// The chain's pitch is in pixels but the caller gets bytes, so a 640 pixel wide surface reports
// 1312.
int softLock(DisplaySurface* surface, uint16_t** pixels, int32_t* pitchBytes) {
  if (!usable(surface) || pixels == nullptr || pitchBytes == nullptr) return kDisplayInvalid;
  if (surface->locked) return kDisplayBusy;
  // While this is set, fills and blits on the surface and flips of its chain answer kDisplayBusy,
  // so the buffer handed out keeps its place.
  surface->locked = true;
  *pixels = bufferOf(surface);
  *pitchBytes = surface->chain->pitch * 2;
  return kDisplayOk;
}

int softUnlock(DisplaySurface* surface) {
  if (!usable(surface) || !surface->locked) return kDisplayInvalid;
  surface->locked = false;
  return kDisplayOk;
}

int softFlip(DisplaySurface* front) {
  if (!usable(front) || front->position != 0) return kDisplayInvalid;
  SoftChain& c = *front->chain;
  if (c.buffers.size() < 2) return kDisplayUnsupported;
  if (chainLocked(front->owner, &c)) return kDisplayBusy;
  // Buffers A, B, C become B, C, A: the first back buffer is now the front and the old front goes
  // last. No pixels are copied, so the back surface then shows an older picture, not the one just
  // presented.
  std::rotate(c.buffers.begin(), c.buffers.begin() + 1, c.buffers.end());
  return kDisplayOk;
}

// Only records the placement; the pixels are combined when softReadVisible runs, so later drawing
// to the overlay appears without another call.
int softUpdateOverlay(DisplaySurface* overlay, const DisplayRect& sourceRect, DisplaySurface* primary,
                      const DisplayRect& targetRect) {
  if (!usable(overlay) || !usable(primary) || overlay->owner != primary->owner) return kDisplayInvalid;
  SoftChain& oc = *overlay->chain;
  const SoftChain& pc = *primary->chain;
  if (oc.kind != kSurfaceOverlay || pc.kind != kSurfacePrimary || overlay->position != 0)
    return kDisplayUnsupported;
  // softReadVisible uses the stored rectangles without testing them again.
  if (!rectInside(sourceRect, oc.width, oc.height) || !rectInside(targetRect, pc.width, pc.height))
    return kDisplayInvalid;
  oc.overlaySource = sourceRect;
  oc.overlayTarget = targetRect;
  oc.shown = true;
  return kDisplayOk;
}

// Releases the whole chain, whichever of its surfaces is passed, so the front and back handles
// become unusable together.
int softReleaseSurface(DisplaySurface* surface) {
  if (!usable(surface)) return kDisplayInvalid;
  DisplayObject* object = surface->owner;
  SoftChain* chain = surface->chain;
  freeChain(chain);
  // Clearing these pointers lets softCreateSurface make a new primary or overlay.
  if (object->primary == chain) object->primary = nullptr;
  if (object->overlay == chain) object->overlay = nullptr;
  return kDisplayOk;
}

int softReleaseObject(DisplayObject* object) {
  if (object == nullptr) return kDisplayInvalid;
  // Must come before the delete, which destroys the chains but not the pixel memory they point to.
  for (auto& c : object->chains) freeChain(c.get());
  delete object;
  return kDisplayOk;
}

int softModeSize(DisplayObject* object, int32_t* width, int32_t* height) {
  if (object == nullptr || width == nullptr || height == nullptr) return kDisplayInvalid;
  *width = object->modeWidth;
  *height = object->modeHeight;
  return kDisplayOk;
}

bool softIsVisibleFront(const DisplaySurface* surface) {
  if (!usable(surface) || surface->position != 0) return false;
  const SoftChain* c = surface->chain;
  return c == surface->owner->primary || (c == surface->owner->overlay && c->shown);
}

int softReadVisible(DisplayObject* object, uint16_t* out, int32_t outPitch) {
  if (object == nullptr || out == nullptr) return kDisplayInvalid;
  const int32_t w = object->modeWidth;
  const int32_t h = object->modeHeight;
  const SoftChain* p = object->primary;
  if (p == nullptr || p->released) {
    // The caller gets a picture of zero pixels even though the call reports failure.
    for (int32_t y = 0; y < h; ++y) std::fill(out + static_cast<size_t>(y) * outPitch, out + static_cast<size_t>(y) * outPitch + w, 0);
    return kDisplayUnsupported;
  }
  const uint16_t* front = p->buffers[0];
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(out + static_cast<size_t>(y) * outPitch, front + static_cast<size_t>(y) * p->pitch,
                static_cast<size_t>(w) * 2);
  const SoftChain* o = object->overlay;
  // The overlay goes on after the primary and replaces every pixel of its target rectangle.
  if (o != nullptr && !o->released && o->shown) {
    const DisplayRect& s = o->overlaySource;
    const DisplayRect& t = o->overlayTarget;
    const int32_t tw = t.right - t.left, th = t.bottom - t.top;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    scalePixels(out + static_cast<size_t>(t.top) * outPitch + t.left, outPitch, tw, th,
                o->buffers[0] + static_cast<size_t>(s.top) * o->pitch + s.left, o->pitch, sw, sh, object->columnMap);
  }
  return kDisplayOk;
}

// object is tested here because its width is read before the inner call; a null out is left to
// softReadVisible. out needs room for modeWidth * modeHeight pixels.
int softReadVisiblePacked(DisplayObject* object, uint16_t* out) {
  if (object == nullptr) return kDisplayInvalid;
  return softReadVisible(object, out, object->modeWidth);
}

}  // namespace korvel

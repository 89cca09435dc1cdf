// The browser's display backend: surfaces of system memory (soft_surfaces), and each
// present hands the visible picture to the page's canvas without waiting for it.
//
// Hand-over: three picture slots in shared memory. The player owns the back slot; a
// present copies the visible picture into it and swaps it with the middle slot, marked
// fresh (one atomic exchange). The page's animation loop swaps a fresh middle slot with
// its own front slot and draws that; a picture it had no time for is replaced by the
// next, never waited for. The page converts 5-6-5 pixels to 8-bit channels by repeating
// each channel's top bits, so full intensity is 255 and colours are exact.
//
// The slots are reallocated (under slotLock, which the page takes while it copies a
// slot) only when a display mode is larger than any before.
#include <emscripten/emscripten.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/soft_surfaces.h"
#include "platform/web/web_backends.h"

namespace korvel {

namespace {

constexpr int32_t kFresh = 4;

// The layout the page reads (korvel-web.js): every field a 32-bit word.
struct FrameSlots {
  std::atomic<int32_t> middle{1};   // slot index | kFresh when not yet drawn
  std::atomic<int32_t> slotLock{0}; // 1 while the page copies or the slots move
  int32_t capacity = 0;             // pixels each slot holds
  uint32_t slot[3] = {0, 0, 0};     // addresses of {width, height, pixels...}
};
static_assert(sizeof(std::atomic<int32_t>) == 4 && sizeof(void*) == 4, "the page reads 32-bit words");

FrameSlots frames;
int32_t backSlot = 0;
int64_t lastPresentMicros = 0;

// Pictures drawn straight onto the visible surface (benchmark mode, which never flips)
// are handed over at this interval at most.
constexpr int64_t kDirectRefreshMicros = 250000;

void takeSlotLock() {
  int32_t expected = 0;
  while (!frames.slotLock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) expected = 0;
}

void dropSlotLock() { frames.slotLock.store(0, std::memory_order_release); }

bool ensureSlots(int32_t pixels) {
  if (pixels <= frames.capacity) return true;
  takeSlotLock();
  bool ok = true;
  for (uint32_t& s : frames.slot) {
    std::free(reinterpret_cast<void*>(s));
    s = reinterpret_cast<uint32_t>(std::calloc(1, 8 + static_cast<size_t>(pixels) * 2));
    ok = ok && s != 0;
  }
  frames.capacity = ok ? pixels : 0;
  dropSlotLock();
  return ok;
}

int present(DisplayObject* object) {
  const int32_t w = object->modeWidth;
  const int32_t h = object->modeHeight;
  if (w <= 0 || h <= 0 || !ensureSlots(w * h)) return kDisplayFailed;
  auto* header = reinterpret_cast<int32_t*>(frames.slot[backSlot]);
  header[0] = w;
  header[1] = h;
  softReadVisible(object, reinterpret_cast<uint16_t*>(header + 2), w);
  backSlot = frames.middle.exchange(backSlot | kFresh, std::memory_order_acq_rel) & 3;
  lastPresentMicros = monotonicMicros();
  return kDisplayOk;
}

void refreshIfVisible(DisplaySurface* surface) {
  if (!softIsVisibleFront(surface)) return;
  if (monotonicMicros() - lastPresentMicros >= kDirectRefreshMicros) present(surface->owner);
}

int webSetCooperativeLevel(DisplayObject* object, Window* window) {
  if (object == nullptr) return kDisplayInvalid;
  return window != nullptr ? kDisplayOk : kDisplayUnsupported;
}

int webSetDisplayMode(DisplayObject* object, int32_t width, int32_t height, int32_t bits) {
  const int r = softSetDisplayMode(object, width, height, bits);
  if (r != kDisplayOk) return r;
  return present(object);  // a black picture of the new size
}

int webColorFill(DisplaySurface* surface, uint16_t colour) {
  const int r = softColorFill(surface, colour);
  if (r == kDisplayOk) refreshIfVisible(surface);
  return r;
}

int webBlt(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source,
           const DisplayRect& sourceRect) {
  const int r = softBlt(target, targetRect, source, sourceRect);
  if (r == kDisplayOk) refreshIfVisible(target);
  return r;
}

int webBltFast(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source, const DisplayRect& sourceRect) {
  const int r = softBltFast(target, x, y, source, sourceRect);
  if (r == kDisplayOk) refreshIfVisible(target);
  return r;
}

int webUnlock(DisplaySurface* surface) {
  const int r = softUnlock(surface);
  if (r == kDisplayOk) refreshIfVisible(surface);
  return r;
}

int webFlip(DisplaySurface* front) {
  const int r = softFlip(front);
  if (r != kDisplayOk) return r;
  return present(front->owner);
}

const DisplayOps kWebOps = {
    "web",          softCreate,      webSetCooperativeLevel, webSetDisplayMode, softCreateSurface,
    softGetAttachedSurface, softGetPixelFormat, webColorFill, webBlt,           webBltFast,
    softLock,       webUnlock,       webFlip,                softUpdateOverlay, softReleaseSurface,
    softReleaseObject, softReadVisiblePacked, softModeSize,
};

}  // namespace

const DisplayOps* webDisplayOps() { return &kWebOps; }

}  // namespace korvel

// The page finds the slots here once at start.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t korvel_web_frame_slots() {
  return reinterpret_cast<uint32_t>(&korvel::frames);
}

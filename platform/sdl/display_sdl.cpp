// The SDL display backend: surfaces of system memory (soft_surfaces), presented through
// an SDL renderer bound to the main window.
//
// A display mode is the renderer's logical size, which SDL scales onto the real window
// with the aspect kept and black borders; nothing on the real screen changes mode. A
// flip uploads the new visible picture into one streaming texture (RGB565, or RGB555
// when KORVEL_PIXEL_FORMAT=555) and presents it with vsync where the renderer offers it.
// Surfaces live in system memory, so they are never lost: a minimised or covered window
// keeps presenting, the picture is just not seen.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/display.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_sdl_internal.h"
#include "platform/soft_surfaces.h"

namespace korvel {

namespace {

struct SdlDisplay {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t format = SDL_PIXELFORMAT_RGB565;
  uint32_t lastPresentMs = 0;
};

// Pictures drawn straight onto the visible surface (benchmark mode, which never flips)
// are shown at this interval at most, so that showing them costs the drawing little.
constexpr uint32_t kDirectRefreshMs = 250;

SdlDisplay* sdlOf(DisplayObject* object) { return static_cast<SdlDisplay*>(object->backend); }

bool wants555() {
  const char* v = std::getenv("KORVEL_PIXEL_FORMAT");
  return v != nullptr && std::strcmp(v, "555") == 0;
}

int present(DisplayObject* object) {
  SdlDisplay* d = sdlOf(object);
  if (d->renderer == nullptr || d->texture == nullptr) return kDisplayUnsupported;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(d->texture, nullptr, &pixels, &pitch) != 0) return kDisplayFailed;
  softReadVisible(object, static_cast<uint16_t*>(pixels), pitch / 2);
  SDL_UnlockTexture(d->texture);
  SDL_SetRenderDrawColor(d->renderer, 0, 0, 0, 255);
  SDL_RenderClear(d->renderer);
  SDL_RenderCopy(d->renderer, d->texture, nullptr, nullptr);
  SDL_RenderPresent(d->renderer);
  d->lastPresentMs = SDL_GetTicks();
  return kDisplayOk;
}

void refreshIfVisible(DisplaySurface* surface) {
  if (!softIsVisibleFront(surface)) return;
  SdlDisplay* d = sdlOf(surface->owner);
  if (SDL_GetTicks() - d->lastPresentMs >= kDirectRefreshMs) present(surface->owner);
}

int sdlCreate(DisplayObject** out) {
  int r = softCreate(out);
  if (r != kDisplayOk) return r;
  auto* d = new (std::nothrow) SdlDisplay;
  if (d == nullptr) {
    softReleaseObject(*out);
    *out = nullptr;
    return kDisplayNoMemory;
  }
  if (wants555()) {
    d->format = SDL_PIXELFORMAT_RGB555;
    (*out)->masks = PixelMasks{0x7C00, 0x03E0, 0x001F};
  }
  (*out)->backend = d;
  return kDisplayOk;
}

int sdlSetCooperativeLevel(DisplayObject* object, Window* window) {
  if (object == nullptr) return kDisplayInvalid;
  SDL_Window* w = sdlWindowOf(window);
  if (w == nullptr) return kDisplayUnsupported;
  sdlOf(object)->window = w;
  return kDisplayOk;
}

int sdlSetDisplayMode(DisplayObject* object, int32_t width, int32_t height, int32_t bits) {
  if (object == nullptr) return kDisplayInvalid;
  SdlDisplay* d = sdlOf(object);
  if (d->window == nullptr) return kDisplayUnsupported;
  int r = softSetDisplayMode(object, width, height, bits);
  if (r != kDisplayOk) return r;
  if (d->renderer == nullptr) {
    // Vsync where there is a screen to wait for; the dummy driver has none (and only
    // the software renderer), where waiting would only slow a headless run.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screen = driver == nullptr || std::strcmp(driver, "dummy") != 0;
    if (screen) d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (d->renderer == nullptr) d->renderer = SDL_CreateRenderer(d->window, -1, 0);
    if (d->renderer == nullptr) d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_SOFTWARE);
    if (d->renderer == nullptr) return kDisplayFailed;
  }
  if (d->texture != nullptr) SDL_DestroyTexture(d->texture);
  d->texture = SDL_CreateTexture(d->renderer, d->format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (d->texture == nullptr) return kDisplayFailed;
  SDL_RenderSetLogicalSize(d->renderer, width, height);
  SDL_SetRenderDrawColor(d->renderer, 0, 0, 0, 255);
  SDL_RenderClear(d->renderer);
  SDL_RenderPresent(d->renderer);
  return kDisplayOk;
}

int sdlColorFill(DisplaySurface* surface, uint16_t colour) {
  int r = softColorFill(surface, colour);
  if (r == kDisplayOk) refreshIfVisible(surface);
  return r;
}

int sdlBlt(DisplaySurface* target, const DisplayRect& targetRect, DisplaySurface* source,
           const DisplayRect& sourceRect) {
  int r = softBlt(target, targetRect, source, sourceRect);
  if (r == kDisplayOk) refreshIfVisible(target);
  return r;
}

int sdlBltFast(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source, const DisplayRect& sourceRect) {
  int r = softBltFast(target, x, y, source, sourceRect);
  if (r == kDisplayOk) refreshIfVisible(target);
  return r;
}

int sdlUnlock(DisplaySurface* surface) {
  int r = softUnlock(surface);
  if (r == kDisplayOk) refreshIfVisible(surface);
  return r;
}

int sdlFlip(DisplaySurface* front) {
  int r = softFlip(front);
  if (r != kDisplayOk) return r;
  return present(front->owner);
}

int sdlUpdateOverlay(DisplaySurface* overlay, const DisplayRect& sourceRect, DisplaySurface* primary,
                     const DisplayRect& targetRect) {
  return softUpdateOverlay(overlay, sourceRect, primary, targetRect);
}

int sdlReleaseObject(DisplayObject* object) {
  if (object == nullptr) return kDisplayInvalid;
  SdlDisplay* d = sdlOf(object);
  if (d != nullptr) {
    if (d->texture != nullptr) SDL_DestroyTexture(d->texture);
    if (d->renderer != nullptr) SDL_DestroyRenderer(d->renderer);
    delete d;
    object->backend = nullptr;
  }
  return softReleaseObject(object);
}

const DisplayOps kSdlOps = {
    "sdl",          sdlCreate,       sdlSetCooperativeLevel, sdlSetDisplayMode, softCreateSurface,
    softGetAttachedSurface, softGetPixelFormat, sdlColorFill, sdlBlt,           sdlBltFast,
    softLock,       sdlUnlock,       sdlFlip,                sdlUpdateOverlay,  softReleaseSurface,
    sdlReleaseObject, softReadVisiblePacked, softModeSize,
};

}  // namespace

const DisplayOps* sdlDisplayOps() { return &kSdlOps; }

}  // namespace korvel

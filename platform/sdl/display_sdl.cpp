// The SDL display backend: surfaces of system memory (soft_surfaces), presented in the
// main window's own surface.
//
// A display mode is a picture of that size, which each present scales by the nearest
// pixel onto the real window with the aspect kept and black borders (screen_scale.h);
// nothing on the real screen changes mode. The window's surface is the window system's
// shared image (XShm on X11), so a present costs one pass over the screen's pixels in
// this process and one copy in the server, with no renderer: no GPU emulation scaling
// the whole screen at every flip. Surfaces live in system memory, so they are never lost:
// a minimised or covered window keeps presenting, the picture is just not seen.
// KORVEL_PIXEL_FORMAT=555 gives the surfaces RGB555 pixels instead of RGB565.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/display.h"
#include "platform/screen_scale.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_sdl_internal.h"
#include "platform/soft_surfaces.h"

namespace korvel {

namespace {

struct SdlDisplay {
  SDL_Window* window = nullptr;
  bool presented = false;          // a picture was presented since the mode was set
  bool pending = false;            // the visible surface changed since the last present
  uint32_t lastPresentMs = 0;
  uint32_t refreshMs = 16;         // one period of the screen's refresh rate
  std::vector<uint16_t> visible;   // the visible picture, mode width × height
  std::vector<uint32_t> palette;   // 16-bit pixel -> the window surface's pixel
  uint32_t paletteFormat = 0;      // the surface format the palette was made for
  ScreenScale scale;
};

SdlDisplay* sdlOf(DisplayObject* object) { return static_cast<SdlDisplay*>(object->backend); }

bool wants555() {
  const char* v = std::getenv("KORVEL_PIXEL_FORMAT");
  return v != nullptr && std::strcmp(v, "555") == 0;
}

uint32_t mapToSurface(uint8_t red, uint8_t green, uint8_t blue, void* format) {
  return SDL_MapRGB(static_cast<SDL_PixelFormat*>(format), red, green, blue);
}

int present(DisplayObject* object) {
  SdlDisplay* d = sdlOf(object);
  if (d->window == nullptr || object->modeWidth <= 0 || object->modeHeight <= 0) return kDisplayUnsupported;
  SDL_Surface* surface = SDL_GetWindowSurface(d->window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return kDisplayFailed;
  const size_t pixels = static_cast<size_t>(object->modeWidth) * object->modeHeight;
  if (d->visible.size() != pixels) d->visible.assign(pixels, 0);
  softReadVisible(object, d->visible.data(), object->modeWidth);
  if (d->paletteFormat != surface->format->format) {
    d->palette = screenPalette(object->masks, mapToSurface, surface->format);
    d->paletteFormat = surface->format->format;
    d->scale = ScreenScale{};
  }
  // A new window size or mode: the letterbox and its borders are drawn anew.
  const bool newGeometry = d->scale.screenWidth != surface->w || d->scale.screenHeight != surface->h ||
                           d->scale.pictureWidth != object->modeWidth || d->scale.pictureHeight != object->modeHeight;
  if (newGeometry) d->scale = screenScale(object->modeWidth, object->modeHeight, surface->w, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return kDisplayFailed;
  drawScaled(d->visible.data(), object->modeWidth, d->scale, d->palette.data(), static_cast<uint32_t*>(surface->pixels),
             surface->pitch / 4, newGeometry);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const Letterbox& box = d->scale.box;
  const SDL_Rect picture{box.x, box.y, box.width, box.height};
  if (newGeometry) {
    SDL_UpdateWindowSurface(d->window);
  } else {
    SDL_UpdateWindowSurfaceRects(d->window, &picture, 1);
  }
  d->lastPresentMs = SDL_GetTicks();
  d->presented = true;
  d->pending = false;
  return kDisplayOk;
}

// The display object made last and not yet released (one playback at a time).
DisplayObject* current = nullptr;

// Pictures drawn straight onto the visible surface (benchmark mode, which never flips,
// and its preview) are shown at once the first time and then once a refresh period at
// most, so that showing them costs the drawing little; what was drawn since is shown
// when the program next waits for events (sdlShowPendingPicture).
void refreshIfVisible(DisplaySurface* surface) {
  if (!softIsVisibleFront(surface)) return;
  SdlDisplay* d = sdlOf(surface->owner);
  if (!d->presented || SDL_GetTicks() - d->lastPresentMs >= d->refreshMs) {
    present(surface->owner);
  } else {
    d->pending = true;
  }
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
  // The window's surface as the window system's own image: SDL would otherwise back it
  // with a renderer (OpenGL, which a machine without a GPU emulates on its cores).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (wants555()) (*out)->masks = PixelMasks{0x7C00, 0x03E0, 0x001F};
  (*out)->backend = d;
  current = *out;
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
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(d->window);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    d->refreshMs = static_cast<uint32_t>(1000 / mode.refresh_rate);
  }
  // The new mode shows black until its first picture.
  if (present(object) != kDisplayOk) return kDisplayFailed;
  d->presented = false;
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
    delete d;
    object->backend = nullptr;
  }
  if (current == object) current = nullptr;
  return softReleaseObject(object);
}

int sdlRefresh(DisplayObject* object) {
  if (object == nullptr) return kDisplayInvalid;
  return present(object);
}

const DisplayOps kSdlOps = {
    "sdl",          sdlCreate,       sdlSetCooperativeLevel, sdlSetDisplayMode, softCreateSurface,
    softGetAttachedSurface, softGetPixelFormat, sdlColorFill, sdlBlt,           sdlBltFast,
    softLock,       sdlUnlock,       sdlFlip,                sdlUpdateOverlay,  softReleaseSurface,
    sdlReleaseObject, softReadVisiblePacked, softModeSize, sdlRefresh,
};

}  // namespace

const DisplayOps* sdlDisplayOps() { return &kSdlOps; }

void sdlShowPendingPicture() {
  if (current == nullptr || current->backend == nullptr) return;
  if (sdlOf(current)->pending) present(current);
}

}  // namespace korvel

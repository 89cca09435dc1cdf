// The picture of a display mode put on a real screen of another size: scaled by the
// nearest pixel with its aspect kept and centred, black borders around it (a letterbox),
// and turned from 16-bit display pixels into the screen's 32-bit pixels by a table.
//
// Platform-internal and pure: the SDL backend draws the visible picture this way into
// the window's own surface at every flip, one table lookup per screen pixel of a row
// that differs from the row above and a copy for a row that repeats it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace korvel {

struct Letterbox {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The largest rectangle of the picture's aspect inside the screen, centred; all 0 when
// either size is empty.
Letterbox letterbox(int32_t pictureWidth, int32_t pictureHeight, int32_t screenWidth, int32_t screenHeight);

// For each 16-bit pixel value in the layout of masks (5-6-5 or 5-5-5), the screen pixel
// that map gives for its 8-bit red, green and blue (each channel widened by repeating
// its top bits, so that full intensity is 255).
std::vector<uint32_t> screenPalette(const PixelMasks& masks, uint32_t (*map)(uint8_t red, uint8_t green, uint8_t blue,
                                                                              void* context),
                                    void* context);

// The picture's column for each column of the letterbox, the picture's row for each
// of its rows: the nearest pixel, as the surfaces' scaling blits take it.
struct ScreenScale {
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  Letterbox box;
  std::vector<int32_t> columns;
  std::vector<int32_t> rows;
};
ScreenScale screenScale(int32_t pictureWidth, int32_t pictureHeight, int32_t screenWidth, int32_t screenHeight);

// Draws the picture (pitches in pixels) into the letterbox of the screen; with borders
// also paints everything outside it black (palette entry 0).
void drawScaled(const uint16_t* picture, int32_t picturePitch, const ScreenScale& scale, const uint32_t* palette,
                uint32_t* screen, int32_t screenPitch, bool borders);

}  // namespace korvel

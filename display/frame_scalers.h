// Row scalers: a stored picture widened 5/4 and zoomed 1, 2 or 3 times straight into
// the locked draw surface, blending neighbouring pixels at the seams of the widening.
//
// The pure forms take the source, the target and its pitch (in pixels) and the pixel
// layout (rgb555 0: 5-6-5, 1: 5-5-5); scaleFrame(currentFrame) draws the playback's
// picture over displayLayout into drawSurface.
#pragma once

#include <cstdint>

#include "display/display_layout.h"

namespace korvel {

// (x + 3y) / 4 and (x + y) / 2, each channel rounded half up.
uint16_t blendQuarter(uint16_t x, uint16_t y, int32_t rgb555);
uint16_t blendHalf(uint16_t x, uint16_t y, int32_t rgb555);

// Each writes exactly count target pixels per row, reading only the source pixels
// that those pixels use.
void scaleRow1x(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555);
void scaleRow2x(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);
void scaleRow3x(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555);

// width × height packed source pixels into the grid's first cell of the target: at
// (originX, originY), copyWidth wide, scale rows per source row. Writes nothing unless
// scale is 1 to 3 and the cell is exactly (scale × width × 5) / 4 by scale × height.
void scaleFrame(const uint16_t* source, uint32_t width, uint32_t height, uint16_t* pixels, int32_t pitch,
                const DisplayLayout& layout, int32_t scale, int32_t rgb555);

// currentFrame into drawSurface, locked once for the whole picture. A lock that keeps
// failing gives up (display/surface_lock.h) and the picture is not drawn.
void scaleFrame(const uint16_t* currentFrame);

}  // namespace korvel

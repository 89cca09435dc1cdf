// Composition of the screen's picture and its presentation.
//
// composeScreen builds the grid of N × N copies on the draw surface: it moves the
// cascade on by one step (each copy then shows the frame one older than the copy
// before it), stretches the new frame into the first cell, or copies the first cell
// over the grid. presentScreen shows the result with a flip. No state of their own: the
// cascade's memory is the picture presented last.
#pragma once

#include <cstdint>

#include "display/display_layout.h"
#include "platform/display.h"
#include "settings/player_settings.h"

namespace korvel {

struct ComposeSurfaces {
  DisplaySurface* frame = nullptr;          // the frame at its own size
  DisplaySurface* draw = nullptr;           // the hidden picture being composed
  DisplaySurface* cascadeSource = nullptr;  // the picture presented last
};

struct ComposePlan {
  int32_t gridSide = 1;   // N, 1 to 6
  bool cascade = false;   // the cascade runs (any cascade setting other than 0)
  bool bltWait = false;   // sleep 1 ms before each copy
  bool overlay = false;   // compose on the overlay, whose hardware scales
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t cornerX = 0, cornerY = 0;
  DisplayRect stretchTarget;  // the first cell on the screen
  DisplayRect stretchSource;  // the frame at its own size
};

// width and height: the movie's picture size.
ComposePlan composePlan(const PlayerSettings& settings, const DisplayLayout& layout, int32_t width, int32_t height);

void composeScreen(const DisplayOps& ops, const ComposeSurfaces& surfaces, const ComposePlan& plan, int32_t preview,
                   int32_t stretch);
// Over the display device, the settings and the layout of the playback.
void composeScreen(int32_t preview, int32_t stretch);

// Flips the overlay in overlay mode, the primary otherwise; nothing in benchmark mode.
void presentScreen();

}  // namespace korvel

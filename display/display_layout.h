// DisplayLayout: where the grid of copies lies on the screen and how large a copy is.
//
// Computed once per playback by computeLayout, after the movie's header is read and
// before the display is opened; every later display step only reads it.
#pragma once

#include <cstdint>

#include "movie/movie_info.h"
#include "settings/player_settings.h"

namespace korvel {

struct DisplayLayout {
  int32_t copyWidth = 0;
  int32_t copyHeight = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t softwareScale = 0;  // 1: the row scalers widen and zoom into the draw surface
};

extern DisplayLayout displayLayout;

DisplayLayout computeLayout(const PlayerSettings& settings, const MovieInfo& movie);
// Fills displayLayout from playerSettings and theMovie.
void computeLayout();

}  // namespace korvel

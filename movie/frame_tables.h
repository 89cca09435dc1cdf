// Per-frame size tables, sound types and the two frame-rate corrections.
#pragma once

#include <cstdint>

#include "movie/movie_info.h"

namespace korvel {

// GOR and LUB sound type numbers; 0 with "not support PCM type" (pcm unchanged).
int setSoundType(uint32_t type, PcmFormat& pcm);
// LUB: the 16-bit frame table at the current file position (called by the LUB header reader).
int readLubFrameTable(Movie& movie);
// QEM and GOR tables (LUB: nothing to do). 1, or 0 with LastError set.
int readFrameTables(Movie& movie);
int readFrameTables();

constexpr double kNtscFactor = 1.001001001001001;
constexpr double kRunoFactor = 0.998834692858332;

// Replace audioPlaySizes so that the audio clock runs at the corrected frame rate.
void applyNtscCorrection(Movie& movie);
void applyRunoCorrection(Movie& movie);
void applyNtscCorrection();
void applyRunoCorrection();

}  // namespace korvel

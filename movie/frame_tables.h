// Per-frame size tables, sound types and the two frame-rate corrections.
#pragma once

#include <cstddef>
#include <cstdint>

#include "movie/movie_info.h"

namespace korvel {

// GOR and LUB sound type numbers; 0 with "not support PCM type" (pcm unchanged).
int setSoundType(uint32_t type, PcmFormat& pcm);
// Makes one zero-filled table of `entries` entries (released with std::free), or nullptr.
// allocateTable is the platform's zero-filled allocation; tests pass one that fails.
using TableAllocator = uint32_t* (*)(std::size_t entries);
uint32_t* allocateTable(std::size_t entries);

// Before any table is allocated its size is checked against the file's length, so the
// tables never hold more entries than the file can justify.
// LUB: the 16-bit frame table at the current file position (called by the LUB header reader).
int readLubFrameTable(Movie& movie);
int readLubFrameTable(Movie& movie, TableAllocator allocate);
// QEM and GOR tables (LUB: nothing to do). 1, or 0 with LastError set.
int readFrameTables(Movie& movie);
int readFrameTables(Movie& movie, TableAllocator allocate);
int readFrameTables();

constexpr double kNtscFactor = 1.001001001001001;
constexpr double kRunoFactor = 0.998834692858332;

// Replace audioPlaySizes so that the audio clock runs at the corrected frame rate.
void applyNtscCorrection(Movie& movie);
void applyRunoCorrection(Movie& movie);
void applyNtscCorrection();
void applyRunoCorrection();

}  // namespace korvel

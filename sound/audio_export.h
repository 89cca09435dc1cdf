// A movie's sound as the player writes it into its stream buffer, for korvel-tool.
//
// Frame by frame in file order, the same pieces and conversions as queueFrameAudio
// (ADPCM state cleared once at the start, then carried from frame to frame).
#pragma once

#include <cstdint>
#include <vector>

#include "movie/movie_info.h"

namespace korvel {

// Reads every frame's audio chunk of an open movie (tables read) from dataOffset on
// and appends the converted stream to out. 1, or 0 with LastError ("frame read error"
// or "PCM read error"). A movie whose sound is not played gives nothing and 1.
int movieStreamAudio(Movie& movie, std::vector<uint8_t>& out);

// The 44-byte header of a PCM WAVE file, 16-bit stereo at rate, with dataBytes of
// sample data (at most 0xFFFFFFFF - 36).
std::vector<uint8_t> wavHeader(uint32_t rate, uint32_t dataBytes);

}  // namespace korvel

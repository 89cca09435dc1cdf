// The sound's volume: a gain in percent applied to the samples as they are written into
// the stream buffer (after conversion, so the ADPCM state never sees it).
//
// One gain for the program, set by the main thread and read by the reader thread as it
// writes each piece. A change is heard once the audio already written has been played,
// at most the stream buffer's length later. 100 leaves the samples untouched.
#pragma once

#include <cstdint>

#include "platform/sound.h"

namespace korvel {

constexpr int32_t kFullGainPercent = 100;

// 0 to 100 (values outside are limited).
void setStreamGain(int32_t percent);
int32_t streamGain();

// Scales every whole 16-bit little-endian sample of the parts (one byte sequence, part
// 1 then part 2) by percent / 100, rounding toward zero. firstOffset is the buffer
// offset of part 1's first byte: samples start at even offsets, so with an odd offset
// the first byte (and a last byte without its partner) is left as it is.
void applyGain(const SoundParts& parts, uint32_t firstOffset, int32_t percent);

}  // namespace korvel

// Converting a movie's stored audio to the stream buffer's 16-bit little-endian stereo.
//
// Sample code 2: signed 16-bit samples stored high byte first (left and right
// alternating with 2 channels). Sample code 3: 4-bit ADPCM, high nibble first; with 2
// channels each byte pair holds two left samples and then two right samples.
//
// The converters write exactly the bytes of the parts they are given, part 1 first and
// then part 2, and read only the input bytes they are given: an output byte whose input
// lies past the input reads that input as absent (16-bit: a zero byte; ADPCM: the
// channel's previous sample, state unchanged).
#pragma once

#include <cstdint>

#include "platform/sound.h"

namespace korvel {

// The state of one ADPCM channel; cleared with the stream position, carried from
// piece to piece and frame to frame.
struct AdpcmChannel {
  int16_t predictor = 0;
  int16_t stepIndex = 0;
};

struct AdpcmState {
  AdpcmChannel left;
  AdpcmChannel right;  // unused by mono
};

constexpr int kAdpcmSteps = 69;
extern const int16_t kAdpcmStepSizes[kAdpcmSteps];
extern const int8_t kAdpcmIndexAdjust[8];

// Output bytes per stored byte: 1 (16-bit stereo), 2 (16-bit mono), 4 (ADPCM stereo),
// 8 (ADPCM mono); 0 for a format that is not played.
uint32_t outBytesPerInByteFor(uint32_t sampleCode, uint32_t channels);

// Decodes one nibble with the channel's state and returns the new sample.
int16_t decodeAdpcmNibble(AdpcmChannel& channel, uint8_t nibble);

// 16-bit input of inputBytes bytes; channels 1 or 2.
void convertPcm16(const uint8_t* input, uint32_t inputBytes, uint32_t channels,
                  const SoundParts& parts);
// 4-bit ADPCM input of inputBytes bytes; channels 1 or 2 (state.left for mono).
void decodeAdpcm4(const uint8_t* input, uint32_t inputBytes, uint32_t channels,
                  AdpcmState& state, const SoundParts& parts);

}  // namespace korvel

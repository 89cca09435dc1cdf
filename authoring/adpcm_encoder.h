// 4-bit ADPCM encoder for LUB movies with packed sound.
//
// The encoder runs the player's decoder on every candidate code and keeps, per sample,
// the code whose decoded result is closest to the input, optionally looking one or more
// samples ahead. Its state follows the decoder's exactly, so a whole movie's chunks
// decode (with the state reset once at the start) to the reconstruction it measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

// One channel of the decoder: predictor and step index (0 to 68).
struct AdpcmCoderState {
  int16_t predictor = 0;
  int16_t stepIndex = 0;
};

// The decoder's step for one nibble: updates state, returns the new sample.
int16_t adpcmDecodeStep(AdpcmCoderState& state, uint8_t nibble);

struct AdpcmEncoder {
  AdpcmCoderState channel[2];
  int lookahead = 2;  // samples searched per choice (1: greedy); 1 to 3
};

// Encodes interleaved 16-bit samples (frames × channels, channels 1 or 2; frames even)
// into the stored layout: mono, two samples a byte, high nibble first; stereo, byte
// pairs of two left and then two right samples. The encoder's state carries on.
// available >= frames sample frames lie at samples: the search may look ahead into
// those behind the ones it codes (0: as many as it codes), so a sound coded piece by
// piece comes out as if coded whole.
std::vector<uint8_t> encodeAdpcm4(AdpcmEncoder& encoder, const int16_t* samples, size_t frames, int channels,
                                  size_t available = 0);

// One channel of it: codes[i] for sample frame i of samples (stride values apart), the
// state carried on; available as above.
void encodeAdpcmChannel(AdpcmCoderState& state, const int16_t* samples, size_t stride, size_t frames,
                        size_t available, int lookahead, uint8_t* codes);
// The stored bytes of the channels' codes (right unused for mono).
std::vector<uint8_t> packAdpcmCodes(const uint8_t* left, const uint8_t* right, size_t frames, int channels);

}  // namespace korvel

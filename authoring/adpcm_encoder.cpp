/*
 * Turns 16-bit samples into 4-bit ADPCM codes by trying the decoder's own step for each code and
 * keeping the one whose output lies closest to the input. The search looks up to three samples
 * ahead, because a code also sets the step size for the next sample. Trials run on copies of the
 * state; the chosen code alone advances the real one, which the caller keeps from block to block.
 * The codes of one or two channels are then packed two to a byte.
 */
#include "authoring/adpcm_encoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvel {

namespace {

const int16_t kStepSizes[69] = {
    16,   17,   19,   21,   23,   25,   28,   31,   34,   37,   41,   45,   50,   55,   60,   66,   73,   80,
    88,   97,   107,  118,  130,  143,  157,  173,  190,  209,  230,  253,  279,  307,  337,  371,  408,  449,
    494,  544,  598,  658,  724,  796,  875,  963,  1060, 1166, 1282, 1411, 1552, 1707, 1877, 2065, 2272, 2499,
    2749, 3023, 3325, 3657, 4022, 4424, 4866, 5352, 5887, 6475, 7122, 7834, 8617, 9478, 10425};

// Indexed by the low three bits: small changes lower the step index by one, large ones raise it by
// up to 8.
const int8_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Per step index, the predictor's change for each nibble: (step × (2m + 1)) / 8 with the
// sign of bit 3, rounded toward minus infinity as the decoder shifts.
struct DeltaTable {
  // Must agree with adpcmDecodeStep. For step 17, nibble 0 gives 17 >> 3 = 2 but nibble 8 gives
  // -17 >> 3 = -3.
  int32_t delta[69][16];
  DeltaTable() {
    for (int i = 0; i < 69; ++i) {
      for (int nibble = 0; nibble < 16; ++nibble) {
        int32_t d = kStepSizes[i] * (2 * (nibble & 7) + 1);
        if ((nibble & 8) != 0) d = -d;
        delta[i][nibble] = d >> 3;
      }
    }
  }
};
const DeltaTable kDeltas;

// The least squared error of one last sample from state: only the predictor matters,
// and all 16 nibbles are tried at once.
int64_t bestLastError(const AdpcmCoderState& state, int16_t input) {
  const int32_t* delta = kDeltas.delta[state.stepIndex];
  uint32_t best = std::numeric_limits<uint32_t>::max();
  for (int nibble = 0; nibble < 16; ++nibble) {
    // Wraps at 16 bits like the decoder: 32760 + 10 becomes -32766. The huge error then steers the
    // search away from such a nibble.
    const int32_t predicted = static_cast<int16_t>(static_cast<uint16_t>(state.predictor + delta[nibble]));
    const int32_t e = predicted - input;
    best = std::min(best, static_cast<uint32_t>(e * static_cast<int64_t>(e)));  // at most 65535 squared
  }
  return best;
}

// Squared error of the best path of `depth` samples from `state` over input[0..depth).
int64_t bestPathError(const AdpcmCoderState& state, const int16_t* input, size_t stride, int depth) {
  // depth must be at least 1; the last sample needs no step index update, so the table is enough.
  if (depth == 1) return bestLastError(state, input[0]);
  int64_t best = std::numeric_limits<int64_t>::max();
  for (uint8_t nibble = 0; nibble < 16; ++nibble) {
    AdpcmCoderState next = state;
    const int64_t e = static_cast<int64_t>(adpcmDecodeStep(next, nibble)) - input[0];
    int64_t total = e * e;
    // Later errors can only add to the total, so this path cannot win any more. Without such cuts
    // a depth of 3 tries 4096 paths per sample.
    if (total >= best) continue;
    total += bestPathError(next, input + stride, stride, depth - 1);
    best = std::min(best, total);
  }
  return best;
}

uint8_t chooseNibble(AdpcmCoderState& state, const int16_t* input, size_t stride, int depth) {
  int64_t best = std::numeric_limits<int64_t>::max();
  uint8_t bestNibble = 0;
  for (uint8_t nibble = 0; nibble < 16; ++nibble) {
    AdpcmCoderState next = state;
    const int64_t e = static_cast<int64_t>(adpcmDecodeStep(next, nibble)) - input[0];
    int64_t total = e * e;
    if (total >= best) continue;
    if (depth > 1) total += bestPathError(next, input + stride, stride, depth - 1);
    // The strict comparison keeps the lowest nibble on a tie. From predictor 0 and step 16, input
    // 6 at depth 1 gives nibble 1: 48 >> 3 = 6, error 0.
    if (total < best) {
      best = total;
      bestNibble = nibble;
    }
  }
  adpcmDecodeStep(state, bestNibble);
  return bestNibble;
}

}  // namespace

int16_t adpcmDecodeStep(AdpcmCoderState& state, uint8_t nibble) {
  const int m = nibble & 7;
  // Uses the step index from before this sample; it is moved on below for the next one.
  int32_t d = kStepSizes[state.stepIndex] * (2 * m + 1);
  if ((nibble & 8) != 0) d = -d;
  d >>= 3;  // arithmetic: negative values round toward minus infinity
  state.predictor = static_cast<int16_t>(static_cast<uint16_t>(state.predictor + d));
  // The limits keep the index inside the 69 steps: 66 + 8 is 74 and becomes 68.
  state.stepIndex = static_cast<int16_t>(std::clamp(state.stepIndex + kIndexAdjust[m], 0, 68));
  return state.predictor;
}

// samples must be readable for available frames, which may reach past frames so that the last
// codes can look ahead too.
void encodeAdpcmChannel(AdpcmCoderState& state, const int16_t* samples, size_t stride, size_t frames,
                        size_t available, int lookahead, uint8_t* codes) {
  lookahead = std::clamp(lookahead, 1, 3);
  available = std::max(available, frames);
  for (size_t i = 0; i < frames; ++i) {
    // At least 1, since i < frames <= available. With 100 available, sample 98 and a lookahead of
    // 3 give a depth of 2.
    const int depth = static_cast<int>(std::min<size_t>(lookahead, available - i));
    codes[i] = chooseNibble(state, samples + i * stride, stride, depth);
  }
}

// channels must be 1 or 2. Samples are interleaved, so channel c starts at samples + c, and each
// channel keeps its own state in the encoder.
std::vector<uint8_t> encodeAdpcm4(AdpcmEncoder& encoder, const int16_t* samples, size_t frames, int channels,
                                  size_t available) {
  const size_t stride = static_cast<size_t>(channels);
  std::vector<uint8_t> codes[2];
  for (int c = 0; c < channels; ++c) {
    codes[c].resize(frames);
    encodeAdpcmChannel(encoder.channel[c], samples + c, stride, frames, available, encoder.lookahead, codes[c].data());
  }
  return packAdpcmCodes(codes[0].data(), codes[1].data(), frames, channels);
}

std::vector<uint8_t> packAdpcmCodes(const uint8_t* left, const uint8_t* right, size_t frames, int channels) {
  const uint8_t* codes[2] = {left, right};
  std::vector<uint8_t> out;
  out.reserve(frames * static_cast<size_t>(channels) / 2);
  // The earlier code takes the high half: 3 and 10 make 0x3A. With two channels, left and right
  // bytes alternate. Codes go out in whole pairs, so 5 frames give 2 bytes per channel.
  for (size_t i = 0; i + 1 < frames; i += 2) {
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<uint8_t>((codes[c][i] << 4) | codes[c][i + 1]));
  }
  return out;
}

}  // namespace korvel

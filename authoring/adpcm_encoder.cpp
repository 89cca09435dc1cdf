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

const int8_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Squared error of the best path of `depth` samples from `state` over input[0..depth).
int64_t bestPathError(const AdpcmCoderState& state, const int16_t* input, size_t stride, int depth) {
  int64_t best = std::numeric_limits<int64_t>::max();
  for (uint8_t nibble = 0; nibble < 16; ++nibble) {
    AdpcmCoderState next = state;
    const int64_t e = static_cast<int64_t>(adpcmDecodeStep(next, nibble)) - input[0];
    int64_t total = e * e;
    if (total >= best) continue;
    if (depth > 1) total += bestPathError(next, input + stride, stride, depth - 1);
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
  int32_t d = kStepSizes[state.stepIndex] * (2 * m + 1);
  if ((nibble & 8) != 0) d = -d;
  d >>= 3;  // arithmetic: negative values round toward minus infinity
  state.predictor = static_cast<int16_t>(static_cast<uint16_t>(state.predictor + d));
  state.stepIndex = static_cast<int16_t>(std::clamp(state.stepIndex + kIndexAdjust[m], 0, 68));
  return state.predictor;
}

std::vector<uint8_t> encodeAdpcm4(AdpcmEncoder& encoder, const int16_t* samples, size_t frames, int channels) {
  const size_t stride = static_cast<size_t>(channels);
  const int lookahead = std::clamp(encoder.lookahead, 1, 3);
  // Each channel's codes in time order; the lookahead never reaches past the input.
  std::vector<uint8_t> codes[2];
  for (int c = 0; c < channels; ++c) {
    codes[c].resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      const int depth = static_cast<int>(std::min<size_t>(lookahead, frames - i));
      codes[c][i] = chooseNibble(encoder.channel[c], samples + i * stride + c, stride, depth);
    }
  }
  std::vector<uint8_t> out;
  out.reserve(frames * stride / 2);
  for (size_t i = 0; i + 1 < frames; i += 2) {
    for (int c = 0; c < channels; ++c) {
      out.push_back(static_cast<uint8_t>((codes[c][i] << 4) | codes[c][i + 1]));
    }
  }
  return out;
}

}  // namespace korvel

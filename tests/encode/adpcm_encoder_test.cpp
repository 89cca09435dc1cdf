// The ADPCM encoder: how closely the decoder's reconstruction follows the input, the
// stored layout of mono and stereo, and a state that carries on from call to call.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "authoring/adpcm_encoder.h"

namespace korvel {
namespace {

// Decodes the stored layout with the decoder's own step, state reset at the start.
std::vector<int16_t> decodeLayout(const std::vector<uint8_t>& bytes, int channels) {
  AdpcmCoderState state[2];
  std::vector<int16_t> out(bytes.size() * 2);
  const size_t frames = bytes.size() * 2 / channels;
  for (size_t i = 0; i < frames; i += 2) {
    for (int c = 0; c < channels; ++c) {
      const uint8_t b = bytes[i / 2 * channels + c];
      out[i * channels + c] = adpcmDecodeStep(state[c], b >> 4);
      out[(i + 1) * channels + c] = adpcmDecodeStep(state[c], b & 15);
    }
  }
  return out;
}

double snrDb(const std::vector<int16_t>& input, const std::vector<int16_t>& output, int channels, int channel) {
  double signal = 0, noise = 0;
  for (size_t i = channel; i < input.size(); i += channels) {
    signal += double(input[i]) * input[i];
    noise += double(output[i] - input[i]) * (output[i] - input[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

std::vector<int16_t> tone(size_t frames, double frequency, double amplitude, int channels, double rate = 44100) {
  std::vector<int16_t> out(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * frequency * i / rate);
    for (int c = 0; c < channels; ++c) out[i * channels + c] = static_cast<int16_t>(std::lround(c == 0 ? v : -v / 2));
  }
  return out;
}

struct ToneCase {
  double frequency, amplitude, minimumSnr;
};

TEST(AdpcmEncoder, ReconstructionFollowsTones) {
  const ToneCase cases[] = {
      {440, 12000, 30}, {100, 30000, 35}, {3000, 8000, 18}, {8000, 4000, 10}, {1000, 200, 20},
  };
  for (const ToneCase& t : cases) {
    for (int lookahead : {1, 2}) {
      SCOPED_TRACE(testing::Message() << t.frequency << " Hz, amplitude " << t.amplitude << ", lookahead " << lookahead);
      const std::vector<int16_t> input = tone(11024, t.frequency, t.amplitude, 2);
      AdpcmEncoder encoder;
      encoder.lookahead = lookahead;
      const std::vector<uint8_t> bytes = encodeAdpcm4(encoder, input.data(), input.size() / 2, 2);
      ASSERT_EQ(bytes.size(), input.size() / 2);
      const std::vector<int16_t> output = decodeLayout(bytes, 2);
      EXPECT_GT(snrDb(input, output, 2, 0), t.minimumSnr);
      EXPECT_GT(snrDb(input, output, 2, 1), t.minimumSnr - 6);
    }
  }
}

TEST(AdpcmEncoder, FullScaleSquareWaveNeverWrapsAround) {
  // The decoder's predictor wraps without saturation; a code that wraps would put a
  // full-scale error into the output.
  std::vector<int16_t> input(4000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = (i / 50) % 2 == 0 ? 32767 : -32768;
  AdpcmEncoder encoder;
  const std::vector<int16_t> output = decodeLayout(encodeAdpcm4(encoder, input.data(), input.size(), 1), 1);
  for (size_t i = 200; i < input.size(); ++i) {
    ASSERT_LT(std::abs(int(output[i]) - int(input[i])), 32768) << i;
  }
}

TEST(AdpcmEncoder, StateCarriesOverBetweenCalls) {
  // Coding a stream in pieces gives the same bytes as coding it at once when the
  // lookahead does not cross the cut (greedy choice).
  const std::vector<int16_t> input = tone(2000, 700, 9000, 1);
  AdpcmEncoder whole, pieces;
  whole.lookahead = pieces.lookahead = 1;
  const std::vector<uint8_t> once = encodeAdpcm4(whole, input.data(), 2000, 1);
  std::vector<uint8_t> parts = encodeAdpcm4(pieces, input.data(), 736, 1);
  const std::vector<uint8_t> rest = encodeAdpcm4(pieces, input.data() + 736, 2000 - 736, 1);
  parts.insert(parts.end(), rest.begin(), rest.end());
  EXPECT_EQ(parts, once);
}

TEST(AdpcmEncoder, SilenceStaysNearZero) {
  const std::vector<int16_t> input(1000, 0);
  AdpcmEncoder encoder;
  for (int16_t s : decodeLayout(encodeAdpcm4(encoder, input.data(), input.size(), 1), 1)) EXPECT_LE(std::abs(s), 2);
}

}  // namespace
}  // namespace korvel

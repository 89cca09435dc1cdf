#include "sound/audio_convert.h"

#include <cstring>

namespace korvel {

const int16_t kAdpcmStepSizes[kAdpcmSteps] = {
    16,   17,   19,   21,   23,   25,   28,   31,   34,   37,   41,   45,   50,   55,
    60,   66,   73,   80,   88,   97,   107,  118,  130,  143,  157,  173,  190,  209,
    230,  253,  279,  307,  337,  371,  408,  449,  494,  544,  598,  658,  724,  796,
    875,  963,  1060, 1166, 1282, 1411, 1552, 1707, 1877, 2065, 2272, 2499, 2749, 3023,
    3325, 3657, 4022, 4424, 4866, 5352, 5887, 6475, 7122, 7834, 8617, 9478, 10425};

const int8_t kAdpcmIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

uint32_t outBytesPerInByteFor(uint32_t sampleCode, uint32_t channels) {
  if (channels != 1 && channels != 2) return 0;
  uint32_t base = sampleCode == 2 ? 1 : sampleCode == 3 ? 4 : 0;
  return channels == 1 ? base * 2 : base;
}

int16_t decodeAdpcmNibble(AdpcmChannel& channel, uint8_t nibble) {
  int index = channel.stepIndex;
  if (index < 0) index = 0;
  if (index >= kAdpcmSteps) index = kAdpcmSteps - 1;
  int magnitude = nibble & 7;
  int32_t d = kAdpcmStepSizes[index] * (2 * magnitude + 1);
  if (nibble & 8) d = -d;
  d >>= 3;  // arithmetic: a negative value rounds toward minus infinity
  channel.predictor = static_cast<int16_t>(static_cast<uint16_t>(channel.predictor + d));
  index += kAdpcmIndexAdjust[magnitude];
  if (index < 0) index = 0;
  if (index > kAdpcmSteps - 1) index = kAdpcmSteps - 1;
  channel.stepIndex = static_cast<int16_t>(index);
  return channel.predictor;
}

namespace {

// Writes output bytes into part 1 and then part 2, and knows how many are left.
struct PartWriter {
  const SoundParts& parts;
  uint32_t at = 0;  // bytes written so far over both parts
  uint32_t total() const { return parts.length1 + parts.length2; }
  uint32_t left() const { return total() - at; }
  void put(uint8_t byte) {
    if (at < parts.length1) parts.part1[at] = byte;
    else parts.part2[at - parts.length1] = byte;
    ++at;
  }
};

}  // namespace

void convertPcm16(const uint8_t* input, uint32_t inputBytes, uint32_t channels,
                  const SoundParts& parts) {
  PartWriter out{parts};
  // Output byte j takes the stored byte at j ^ 1 (stereo); mono repeats each sample
  // for the right channel, so four output bytes per stored sample.
  for (uint32_t j = 0; out.left() > 0; ++j) {
    uint32_t from = channels == 1 ? (j >> 2) * 2 + ((j & 1) ^ 1) : j ^ 1;
    out.put(from < inputBytes ? input[from] : 0);
  }
}

void decodeAdpcm4(const uint8_t* input, uint32_t inputBytes, uint32_t channels,
                  AdpcmState& state, const SoundParts& parts) {
  PartWriter out{parts};
  const uint32_t inPerUnit = channels == 1 ? 1 : 2;
  for (uint32_t in = 0; out.left() > 0; in += inPerUnit) {
    // One unit: four samples of 2 bytes each. Only the samples of which a byte is
    // written are decoded, so a unit cut short leaves the state where its output ends.
    uint32_t unitBytes = out.left() < 8 ? out.left() : 8;
    uint8_t unit[8];
    for (uint32_t s = 0; s * 2 < unitBytes; ++s) {
      // Stereo order: left high, right high, left low, right low. Mono: high, low,
      // each for both channels.
      uint32_t byteIndex;
      AdpcmChannel* channel;
      bool high;
      if (channels == 1) {
        byteIndex = in;
        channel = &state.left;
        high = s < 2;
      } else {
        byteIndex = in + (s & 1);
        channel = (s & 1) ? &state.right : &state.left;
        high = s < 2;
      }
      int16_t sample;
      if (channels == 1 && (s & 1)) {
        sample = channel->predictor;  // the right copy of the sample just decoded
      } else if (byteIndex < inputBytes) {
        uint8_t b = input[byteIndex];
        sample = decodeAdpcmNibble(*channel, high ? b >> 4 : b & 0x0F);
      } else {
        sample = channel->predictor;
      }
      uint16_t u = static_cast<uint16_t>(sample);
      unit[s * 2] = static_cast<uint8_t>(u & 0xFF);
      unit[s * 2 + 1] = static_cast<uint8_t>(u >> 8);
    }
    for (uint32_t k = 0; k < unitBytes; ++k) out.put(unit[k]);
  }
}

}  // namespace korvel

/*
 * Holds the shared gain and scales 16-bit samples in place, across memory that may come in two
 * parts.
 */
#include "sound/volume.h"

#include <algorithm>
#include <atomic>

namespace korvel {

namespace {
std::atomic<int32_t> gain{kFullGainPercent};

uint8_t* byteAt(const SoundParts& parts, uint32_t i) {
  return i < parts.length1 ? parts.part1 + i : parts.part2 + (i - parts.length1);
}
}  // namespace

void setStreamGain(int32_t percent) {
  // Relaxed order is enough because the number stands alone and announces no other data.
  gain.store(std::clamp<int32_t>(percent, 0, kFullGainPercent), std::memory_order_relaxed);
}

int32_t streamGain() { return gain.load(std::memory_order_relaxed); }

void applyGain(const SoundParts& parts, uint32_t firstOffset, int32_t percent) {
  if (percent >= kFullGainPercent) return;
  const uint32_t total = parts.length1 + (parts.part2 != nullptr ? parts.length2 : 0);
  // An odd firstOffset starts i at 1, past the high byte of an earlier sample. byteAt finds each
  // byte separately, so a sample may straddle the two parts.
  for (uint32_t i = firstOffset & 1; i + 1 < total; i += 2) {
    uint8_t* low = byteAt(parts, i);
    uint8_t* high = byteAt(parts, i + 1);
    const int32_t sample = static_cast<int16_t>(static_cast<uint16_t>(*low | (*high << 8)));
    // Division truncates: -101 at 50 percent gives -50.
    const int32_t scaled = sample * std::max<int32_t>(percent, 0) / kFullGainPercent;
    *low = static_cast<uint8_t>(scaled & 0xFF);
    *high = static_cast<uint8_t>((scaled >> 8) & 0xFF);
  }
}

}  // namespace korvel

// Reading 16-bit PCM WAV files: the sound input of the movie encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

struct PcmAudio {
  uint32_t channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;  // interleaved, frames × channels
  size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Parses a RIFF WAVE file held in memory: format 1 (or the extensible format with the
// PCM sub-format), 16 bits, 1 or 2 channels. false with a message in error otherwise.
bool parseWav(const std::vector<uint8_t>& bytes, PcmAudio& audio, std::string& error);
bool readWav(const std::string& path, PcmAudio& audio, std::string& error);

}  // namespace korvel

// Reading 16-bit PCM WAV files: the sound input of the movie encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// A WAV file read piece by piece: open parses the header as parseWav does and keeps
// where the samples lie; read fills count interleaved sample frames from frame first on
// (silence past the end). Only the piece being read is held in memory.
struct WavStream {
  PcmAudio format;  // channels and rate; no samples
  uint64_t frames = 0;
  uint64_t dataOffset = 0;
  std::FILE* file = nullptr;
  std::vector<uint8_t> buffer;

  WavStream() = default;
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;
  ~WavStream();
  bool open(const std::string& path, std::string& error);
  bool read(uint64_t first, std::size_t count, int16_t* out);
};

}  // namespace korvel

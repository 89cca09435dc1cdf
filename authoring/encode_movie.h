// Encoding a movie from input pictures and sound: the header values and the coded
// chunks that the movie writer lays out into a QEM, GOR or LUB file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "authoring/movie_writer.h"
#include "authoring/wav_reader.h"

namespace korvel {

struct EncodeSettings {
  ContainerKind container = LUB;
  bool compressed = true;  // QEM: nibble and run chunks; GOR is always raw, LUB always compressed
  uint32_t width = 128;    // GOR and LUB: 128 x 120
  uint32_t height = 120;
  uint32_t wideSource = 1;  // QEM only; GOR and LUB are always shown wide
  uint32_t timeBase = 60;   // GOR and LUB: 60
  uint32_t framePeriod = 1;
  uint32_t previewFrame = 0;       // which input picture becomes the preview
  std::string textLine = "KORVEL movie";  // GOR header text (no line feed)
  bool packedAudio = true;  // LUB: 4-bit ADPCM; false: 16-bit PCM
  int adpcmLookahead = 2;
};

struct EncodeReport {
  uint64_t videoBytes = 0;          // all video chunks
  uint32_t samplesPerFrame = 0;     // per channel (QEM: the largest frame's)
  uint64_t paddedAudioFrames = 0;   // silence added after the input's end
  uint64_t droppedAudioFrames = 0;  // input beyond the movie's last frame
  double adpcmSnrDb = 0;            // packed sound: signal to coding noise over the input
};

// Called after each coded frame with (frames done, frame count).
using EncodeProgress = std::function<void(uint32_t, uint32_t)>;

// pictures: frame after frame of width × height 5-6-5 values; audio may be null (a
// silent movie). 1, or 0 with LastError set to the reason the input cannot be stored.
int encodeMovie(const EncodeSettings& settings, const std::vector<uint16_t>& pictures, const PcmAudio* audio,
                MovieSpec& spec, std::vector<MovieFrameData>& frames, EncodeReport& report,
                const EncodeProgress& progress = {});

// The GOR and LUB sound type for a rate and channel count; 0 when they have none.
uint32_t soundTypeFor(uint32_t rate, uint32_t channels);

}  // namespace korvel

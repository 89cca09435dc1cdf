// Small movies of each container for the movie tests, and the offsets of the header
// fields that tests change to make a bad file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/movie_writer.h"

namespace korvel::test {

// GOR header fields, counted from the "BoK" magic of a header whose text line has
// textLength bytes and whose preview audio has n bytes.
struct GorOffsets {
  std::size_t pictureSize, preview, compression, audioSize, framePeriod, soundType, frameCount,
      end;
};
inline GorOffsets gorOffsets(std::size_t textLength, std::size_t n) {
  const std::size_t g = 3 + textLength + 1;
  return {g, g + 4, g + 30728, g + 30732, g + 30736 + n, g + 30740 + n, g + 30744 + n,
          g + 30748 + n};
}
constexpr std::size_t kLubGorStart = 49;

inline void putU32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Frames whose video chunk k has videoBytes + k * grow bytes of a counting pattern and
// whose audio chunk is audioBytes bytes of 0x40 + k.
inline std::vector<MovieFrameData> patternFrames(std::size_t frames, std::size_t videoBytes,
                                                 std::size_t audioBytes, std::size_t grow = 1) {
  std::vector<MovieFrameData> out(frames);
  for (std::size_t k = 0; k < frames; ++k) {
    out[k].video.resize(videoBytes + k * grow);
    for (std::size_t i = 0; i < out[k].video.size(); ++i)
      out[k].video[i] = static_cast<uint8_t>(k * 7 + i);
    out[k].audio.assign(audioBytes, static_cast<uint8_t>(0x40 + k));
  }
  return out;
}

// A 4 x 2 QEM movie with compressed frames and 16-bit stereo sound.
inline MovieSpec smallQemSpec() {
  MovieSpec s;
  s.container = QEM;
  s.width = 4;
  s.height = 2;
  s.wideSource = 0;
  s.codec = 1;
  s.timeBase = 30;
  s.framePeriod = 1;
  s.sampleCode = 2;
  s.channels = 2;
  s.rate = 44100;
  s.audioChunkBytes = 12;
  return s;
}

// A GOR movie with 16-bit mono sound.
inline MovieSpec smallGorSpec() {
  MovieSpec s;
  s.container = GOR;
  s.framePeriod = 2;
  s.soundType = 257;
  s.audioChunkBytes = 6;
  s.textLine = "gor";
  return s;
}

// A LUB movie with packed stereo sound.
inline MovieSpec smallLubSpec() {
  MovieSpec s;
  s.container = LUB;
  s.framePeriod = 1;
  s.soundType = 513;
  s.packedAudio = true;
  s.audioChunkBytes = 10;
  s.textLine = "lub";
  s.previewAudio = {1, 2, 3};
  return s;
}

inline std::vector<uint8_t> smallMovie(ContainerKind kind) {
  switch (kind) {
    case GOR:
      return buildMovie(smallGorSpec(), patternFrames(2, 30720, 6, 0));
    case LUB:
      return buildMovie(smallLubSpec(), patternFrames(3, 5, 10));
    case QEM:
      break;
  }
  return buildMovie(smallQemSpec(), patternFrames(3, 9, 12));
}

}  // namespace korvel::test

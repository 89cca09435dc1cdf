// The open movie: container, header fields, audio format and per-frame tables.
//
// Written by openMovie and readFrameTables (movie/), read-only for the rest of a
// playback. The reader thread reads videoSizes and audioSizes; the main thread reads
// audioPlaySizes. Every multi-byte number in a movie file is big-endian.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace korvel {

enum ContainerKind : uint32_t { QEM = 0, GOR = 1, LUB = 2 };

struct MovieInfo {
  ContainerKind container = QEM;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t wideSource = 0;    // 1: shown 5/4 as wide as stored
  uint32_t codec = 0;         // 0: raw pictures; otherwise compressed chunks
  uint32_t timeBase = 0;      // time units per second
  uint32_t framePeriod = 0;   // one frame in timeBase units
  uint32_t frameCount = 0;
  uint32_t previewOffset = 0; // raw preview picture
  uint32_t dataOffset = 0;    // first frame
  uint32_t tableOffset = 0;   // QEM only: the two size tables
  uint32_t audioChunkBytes = 0;
};

struct PcmFormat {
  uint32_t sampleCode = 0;  // 0 none, 1 unplayed mono types, 2 16-bit PCM, 3 4-bit ADPCM
  uint32_t channels = 0;
  uint32_t rate = 0;        // samples per second per channel
};

// Three arrays of frameCount entries, allocated zero-filled, freed with the movie.
struct FrameTables {
  uint32_t* videoSizes = nullptr;
  uint32_t* audioSizes = nullptr;
  uint32_t* audioPlaySizes = nullptr;
};

// Everything one open movie consists of. The playback uses the module-level instance
// theMovie; tests and tools make their own.
struct Movie {
  FileHandle file;
  MovieInfo info;
  PcmFormat pcm;
  FrameTables tables;
  bool packedAudio = false;  // LUB: the audio size field marked 4-bit audio
};

extern Movie theMovie;

}  // namespace korvel

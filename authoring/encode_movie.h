// Encoding a movie from input pictures and sound: the header values and the coded
// chunks that the movie writer lays out into a QEM, GOR or LUB file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// The input pictures, asked for in order, each once: read(k, out) fills out with
// picture k's width × height 5-6-5 values; false when it cannot (LastError may say why).
struct PictureInput {
  uint32_t count = 0;
  std::function<bool(uint32_t k, uint16_t* out)> read;
};

// The input sound, asked for in pieces in order: read(first, frames, out) fills out with
// that many interleaved sample frames from sample frame first on (past the sound's end:
// silence); false when it cannot.
struct AudioInput {
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint64_t frames = 0;
  std::function<bool(uint64_t first, std::size_t frames, int16_t* out)> read;
};
// An input over sound held in memory.
AudioInput audioInputOf(const PcmAudio& audio);

// Where the coded frames go: begin once with the header values (all but the preview,
// which is known at the end) and the frame count, then frame for every frame in order.
// Either returns false to stop the encoding (LastError set).
struct FrameOutput {
  std::function<bool(const MovieSpec& spec, uint32_t frameCount)> begin;
  std::function<bool(MovieFrameData&& frame)> frame;
};

struct EncodeOptions {
  // Frames coded at once on as many threads (each frame needs only its own and the
  // picture before it); 0: one per processor, at most 8.
  unsigned threads = 0;
};

// Reads the pictures (and sound, when audio is given) piece by piece and hands each coded
// frame to output as it is made; spec holds the header values, the preview included, at
// the end. Memory: the pictures of one batch of frames (two per thread) with their
// chunks, the picture before them and one frame's sound, whatever the frame count.
// 1, or 0 with LastError set to the reason the input cannot be stored.
int encodeMovieStream(const EncodeSettings& settings, const PictureInput& pictures, const AudioInput* audio,
                      const FrameOutput& output, MovieSpec& spec, EncodeReport& report,
                      const EncodeProgress& progress = {}, const EncodeOptions& options = {});

// A file being written: write appends bytes, rewind goes back to the file's start; each
// returns false when it fails (and reports why, or sets LastError).
struct MovieFileOutput {
  std::function<bool(const uint8_t* data, std::size_t size)> write;
  std::function<bool()> rewind;
};
// Over a stream open for writing ("cannot write the movie" in LastError on failure).
MovieFileOutput movieFileOutputOf(std::FILE* file);

// The same into a file: room for the header and tables first, the frames as they are
// made, then the header and tables written over the room left for them.
int encodeMovieFile(const EncodeSettings& settings, const PictureInput& pictures, const AudioInput* audio,
                    const MovieFileOutput& out, MovieSpec& spec, EncodeReport& report,
                    const EncodeProgress& progress = {}, const EncodeOptions& options = {});

// pictures: frame after frame of width × height 5-6-5 values, all in memory; audio may
// be null (a silent movie). The coded frames are collected in frames.
int encodeMovie(const EncodeSettings& settings, const std::vector<uint16_t>& pictures, const PcmAudio* audio,
                MovieSpec& spec, std::vector<MovieFrameData>& frames, EncodeReport& report,
                const EncodeProgress& progress = {});

// The GOR and LUB sound type for a rate and channel count; 0 when they have none.
uint32_t soundTypeFor(uint32_t rate, uint32_t channels);

}  // namespace korvel

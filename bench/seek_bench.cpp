// The seek engine on LUB movies with ADPCM sound at 60 frames a second, like the demo
// movie: a 20 s movie and a 10-minute one (written once to the test-output folder).
//
// BM_SeekToTheEnd/first: a seek to the last frame with only frame 0's snapshot, so the
// whole movie is decoded forward (what the first seek to the end costs).
// BM_SeekToTheEnd/again: the same seek once the snapshots are there (at most two
// seconds decoded). Counters: snapshots kept, their picture bytes (MiB) and the interval.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/seek_index.h"
#include "authoring/movie_writer.h"
#include "codec/picture_sequence.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// A gradient with a square that moves: small LUB chunks that copy from the picture
// before, and 800 bytes of ADPCM sound per frame (48 kHz stereo at 60 frames a second).
std::string lubMovie(uint32_t seconds) {
  const std::string path = std::string(KORVEL_TEST_OUTPUT_DIR) + "/seek-bench-" + std::to_string(seconds) + "s.lub";
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return path;
  const uint32_t frames = seconds * 60, w = 128, h = 120;
  MovieSpec spec;
  spec.container = LUB;
  spec.soundType = 514;
  spec.packedAudio = true;
  spec.audioChunkBytes = 800;
  spec.previewAudio.assign(800, 0);
  std::vector<MovieFrameData> data(frames);
  std::vector<uint16_t> previous(w * h, 0);
  uint32_t seed = 5;
  for (uint32_t k = 0; k < frames; ++k) {
    std::vector<uint16_t> picture(w * h);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) picture[y * w + x] = storedPixel(x / 4, y / 2, (x + y) / 8);
    }
    const uint32_t sx = (k * 2) % (w - 16), sy = (k / 3) % (h - 16);
    for (uint32_t y = sy; y < sy + 16; ++y) {
      for (uint32_t x = sx; x < sx + 16; ++x) picture[y * w + x] = storedPixel(31, 63 - k % 64, k % 32);
    }
    data[k].video = test::encodeLub(picture, previous, w, h);
    previous = test::lubPicture(picture);
    data[k].audio.resize(800);
    for (auto& b : data[k].audio) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  }
  writeMovie(path, spec, data);
  return path;
}

struct Open {
  Movie movie;
  PixelLut lut;
  PictureSequence sequence;
  SeekTarget target;
};

void openFor(Open& o, const std::string& path) {
  openMovie(path.c_str(), o.movie);
  readFrameTables(o.movie);
  buildPixelLut(o.lut, 0);
  startPictureSequence(o.sequence, o.movie.info, o.lut, 1);
  o.target.movie = &o.movie;
  o.target.currentFrame = &o.sequence.currentFrame;
  o.target.previousFrame = &o.sequence.previousFrame;
  o.target.lut = &o.lut;
  o.target.softwareScale = 1;
  o.target.maxChunkBytes = 3 * 128 * 120 + 32;
  o.target.sound = true;
  o.target.outBytesPerInByte = 4;
}

void report(benchmark::State& state, SeekIndex& index) {
  state.counters["snapshots"] = static_cast<double>(completeSnapshots(index));
  state.counters["MiB"] = static_cast<double>(snapshotBytes(index)) / (1 << 20);
  state.counters["interval"] = index.interval;
}

void BM_SeekToTheEnd(benchmark::State& state) {
  const uint32_t seconds = static_cast<uint32_t>(state.range(0));
  const bool again = state.range(1) == 1;
  auto o = std::make_unique<Open>();
  openFor(*o, lubMovie(seconds));
  const uint32_t last = o->movie.info.frameCount - 1;
  SeekIndex index;
  startSeekIndex(index, o->movie.info);
  if (again) seekTo(index, o->target, last);
  for (auto _ : state) {
    if (!again) {
      state.PauseTiming();
      startSeekIndex(index, o->movie.info);
      state.ResumeTiming();
    }
    seekTo(index, o->target, last);
  }
  report(state, index);
  releaseMovie(o->movie);
}
BENCHMARK(BM_SeekToTheEnd)
    ->ArgNames({"seconds", "again"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({600, 0})
    ->Args({600, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel

BENCHMARK_MAIN();

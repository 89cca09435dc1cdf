// Reading the frame tables of long movies and recomputing the audio clock's steps.
#include <benchmark/benchmark.h>

#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "authoring/movie_writer.h"
#include "support/test_files.h"

namespace korvel {
namespace {

std::string longMovie(ContainerKind kind, std::size_t frames) {
  MovieSpec spec;
  spec.container = kind;
  spec.width = 2;
  spec.height = 2;
  spec.codec = 1;
  spec.sampleCode = 2;
  spec.channels = 2;
  spec.rate = 44100;
  spec.soundType = 513;
  spec.audioChunkBytes = 4;
  std::vector<MovieFrameData> data(frames);
  for (std::size_t k = 0; k < frames; ++k) {
    // Sizes cycle from 1 to 200 bytes, so the size table holds varied values and no frame is
    // empty: frame 250 gets 51.
    data[k].video.assign(1 + k % 200, 0);
    data[k].audio.assign(4, 0);
  }
  return test::writeTestFile(kind == QEM ? "bench.qem" : "bench.lub", buildMovie(spec, data));
}

void BM_OpenAndReadTables(benchmark::State& state) {
  const ContainerKind kind = state.range(0) == 0 ? QEM : LUB;
  const std::size_t frames = kind == QEM ? 1000000 : 65535;
  // Building and writing the file stays outside the timed loop; only opening, reading and
  // releasing are measured.
  const std::string path = longMovie(kind, frames);
  for (auto _ : state) {
    Movie movie;
    if (!openMovie(path.c_str(), movie) || !readFrameTables(movie)) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(movie.tables.videoSizes);
    // Each pass opens into a new Movie and releases it here, so tables do not pile up over the
    // iterations; the release is part of the measured time.
    releaseMovie(movie);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
  state.SetLabel(kind == QEM ? "QEM, 1,000,000 frames" : "LUB, 65,535 frames");
}
BENCHMARK(BM_OpenAndReadTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NtscCorrection(benchmark::State& state) {
  Movie movie;
  movie.info.frameCount = 1000000;
  movie.info.timeBase = 60;
  movie.info.framePeriod = 1;
  movie.pcm = {2, 2, 44100};
  // No file is opened, so the fields and this table are set up by hand. The table has one entry
  // per frame, which makes 999999 below its last index.
  movie.tables.audioPlaySizes = allocateTable(movie.info.frameCount);
  for (auto _ : state) {
    applyNtscCorrection(movie);
    benchmark::DoNotOptimize(movie.tables.audioPlaySizes[999999]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * movie.info.frameCount));
  // Frees what was allocated by hand above, after the last pass has used the table.
  releaseMovie(movie);
}
BENCHMARK(BM_NtscCorrection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel

BENCHMARK_MAIN();

// Sound: conversion speed, and the SDL play cursor against the wall clock.
//
// BM_PlayCursorAgainstClock plays 10 s on SDL's dummy driver (unless SDL_AUDIODRIVER
// names another), keeps the stream buffer filled as the reader thread does, and reads
// the cursor every millisecond. Counters: the largest single step of the cursor in
// milliseconds of audio (and how far it went beyond the time between the two reads),
// the drift of audio time against elapsed time at the end, and
// the largest distance between them on the way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/clock.h"
#include "sound/audio_queue.h"
#include "sound/sound_stream.h"

namespace korvel {
namespace {

std::vector<uint8_t> noise(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t seed = 1;
  for (auto& b : v) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

void BM_ConvertPcm16Stereo(benchmark::State& state) {
  std::vector<uint8_t> in = noise(10240), out(10240);
  for (auto _ : state) {
    convertPcm16(in.data(), 10240, 2, SoundParts{out.data(), 6000, out.data() + 6000, 4240});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 10240);
}
BENCHMARK(BM_ConvertPcm16Stereo);

void BM_DecodeAdpcm4Stereo(benchmark::State& state) {
  std::vector<uint8_t> in = noise(2560), out(10240);
  AdpcmState st;
  for (auto _ : state) {
    decodeAdpcm4(in.data(), 2560, 2, st, SoundParts{out.data(), 6002, out.data() + 6002, 4238});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 10240);
}
BENCHMARK(BM_DecodeAdpcm4Stereo);

void BM_PlayCursorAgainstClock(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const uint32_t rate = 44100, chunk = 2940;
  const double bytesPerMs = rate * 4 / 1000.0;
  const SoundOps& ops = *sdlSoundOps();
  std::vector<uint8_t> audio = noise(chunk);
  for (auto _ : state) {
    SoundStream s;
    s.outBytesPerInByte = 1;
    if (!openSound(s, ops, SoundSetup{rate, chunk, 120, 0}) || !resetSoundPosition(s, ops, 1)) {
      state.SkipWithError("no sound device");
      return;
    }
    uint64_t written = 0;
    auto fill = [&] {
      while (written - ops.bytesPlayed(s.stream) + chunk <= uint64_t(s.bufferBytes) &&
             queueFrameAudio(s, ops, AudioFormat{2, 2}, audio.data(), chunk, chunk))
        written += chunk;
    };
    fill();
    startSound(s, ops);
    // The clock starts when the cursor first moves (the device's start-up is not drift).
    while (ops.bytesPlayed(s.stream) == 0) sleepMs(1);
    const int64_t t0 = monotonicMicros();
    const uint64_t p0 = ops.bytesPlayed(s.stream);
    uint64_t last = p0, largestStep = 0;
    int64_t lastMicros = t0;
    double largestGapMs = 0, driftMs = 0, largestAheadMs = 0;
    while (monotonicMicros() - t0 < 10'000'000) {
      sleepMs(1);
      fill();
      uint64_t played = ops.bytesPlayed(s.stream);
      int64_t now = monotonicMicros();
      largestStep = std::max(largestStep, played - last);
      // How much further the cursor moved than the time since the last read.
      largestAheadMs = std::max(largestAheadMs, (played - last) / bytesPerMs - (now - lastMicros) / 1000.0);
      last = played;
      lastMicros = now;
      double audioMs = (played - p0) / bytesPerMs;
      double wallMs = (monotonicMicros() - t0) / 1000.0;
      driftMs = audioMs - wallMs;
      largestGapMs = std::max(largestGapMs, std::fabs(driftMs));
    }
    stopSound(s, ops);
    closeSound(s, ops);
    state.counters["largest_step_ms"] = largestStep / bytesPerMs;
    state.counters["drift_ms_10s"] = driftMs;
    state.counters["largest_gap_ms"] = largestGapMs;
    state.counters["step_beyond_time_ms"] = largestAheadMs;
  }
}
BENCHMARK(BM_PlayCursorAgainstClock)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvel

BENCHMARK_MAIN();

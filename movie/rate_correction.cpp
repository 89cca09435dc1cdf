// NTSC and RUNO frame-rate corrections: the audio clock's step per frame is recomputed
// so that the video follows the corrected rate while the audio keeps its own.
#include <cstdint>

#include "movie/frame_tables.h"

namespace korvel {

namespace {

// Totals of samples beyond this are far outside any real movie; a frame whose total
// passes it gets the largest step, so that the clock neither wraps nor stalls.
constexpr double kMaxSamplesDue = 9.0e18;

// Stored bytes of audio up to frame k: two bytes per sample and channel for 16-bit
// sound; for 4-bit ADPCM, where one stored byte holds two samples, half a byte per
// sample and channel, rounded down. Entry k is the difference of two such totals, so
// the sum of the entries never drifts from the total. 64-bit arithmetic that saturates
// (32-bit targets have no 128-bit integers): UINT64_MAX when the total does not fit.
uint64_t storedBytesDue(uint64_t samples, const PcmFormat& pcm) {
  uint64_t values = 0;
  if (__builtin_mul_overflow(samples, uint64_t{pcm.channels}, &values)) return UINT64_MAX;
  if (pcm.sampleCode == 3) return values / 2;
  uint64_t bytes = 0;
  return __builtin_mul_overflow(values, uint64_t{2}, &bytes) ? UINT64_MAX : bytes;
}

void applyCorrection(Movie& movie, double factor) {
  const MovieInfo& info = movie.info;
  uint32_t* sizes = movie.tables.audioPlaySizes;
  if (sizes == nullptr || info.timeBase == 0) return;
  // Samples per channel in one frame at the movie's own rate; 64-bit so that a large
  // rate times a fine frame period does not wrap.
  const uint64_t base = uint64_t{movie.pcm.rate} * info.framePeriod / info.timeBase;
  const double step = static_cast<double>(base) * factor;
  uint64_t previous = 0;
  for (uint32_t k = 0; k < info.frameCount; ++k) {
    // Samples per channel due from the start of the movie to frame k: k * step rounded
    // to the nearest whole sample.
    const double samples = static_cast<double>(k) * step + 0.5;
    if (!(samples < kMaxSamplesDue)) {
      sizes[k] = UINT32_MAX;
      continue;
    }
    const uint64_t due = storedBytesDue(static_cast<uint64_t>(samples), movie.pcm);
    // Totals only grow with k, so a total that no longer fits stays so: the largest step.
    const uint64_t entry = due == UINT64_MAX ? UINT64_MAX : due - previous;
    sizes[k] = entry > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(entry);
    previous = due;
  }
}

}  // namespace

void applyNtscCorrection(Movie& movie) { applyCorrection(movie, kNtscFactor); }
void applyRunoCorrection(Movie& movie) { applyCorrection(movie, kRunoFactor); }
void applyNtscCorrection() { applyNtscCorrection(theMovie); }
void applyRunoCorrection() { applyRunoCorrection(theMovie); }

}  // namespace korvel

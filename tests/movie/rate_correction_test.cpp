// The NTSC and RUNO corrections of the audio clock's per-frame steps.
#include <gtest/gtest.h>

#include <vector>

#include "movie/frame_tables.h"
#include "platform/alloc.h"

namespace korvel {
namespace {

// A movie record with tables of frameCount entries; the corrections need nothing else.
struct TableMovie {
  Movie movie;
  TableMovie(uint32_t frameCount, PcmFormat pcm, uint32_t timeBase = 60, uint32_t framePeriod = 1) {
    movie.info.frameCount = frameCount;
    movie.info.timeBase = timeBase;
    movie.info.framePeriod = framePeriod;
    movie.pcm = pcm;
    movie.tables.videoSizes = allocZeroedArray<uint32_t>(frameCount);
    movie.tables.audioSizes = allocZeroedArray<uint32_t>(frameCount);
    movie.tables.audioPlaySizes = allocZeroedArray<uint32_t>(frameCount);
    for (uint32_t k = 0; k < frameCount; ++k) movie.tables.audioSizes[k] = 2940;
    for (uint32_t k = 0; k < frameCount; ++k) movie.tables.audioPlaySizes[k] = 2940;
  }
  ~TableMovie() {
    freeAndNull(movie.tables.videoSizes);
    freeAndNull(movie.tables.audioSizes);
    freeAndNull(movie.tables.audioPlaySizes);
  }
  std::vector<uint32_t> playSizes(std::size_t n) const {
    return std::vector<uint32_t>(movie.tables.audioPlaySizes, movie.tables.audioPlaySizes + n);
  }
};

constexpr PcmFormat kStereo16{2, 2, 44100};
constexpr PcmFormat kMono16{2, 1, 44100};

// Samples per frame at 44100 Hz, 60 frames a second (735 a frame before correction).
const std::vector<uint32_t> kNtscSamples = {0, 736, 735, 736, 736, 736, 735, 736};
const std::vector<uint32_t> kRunoSamples = {0, 734, 734, 734, 735, 734, 734, 734};

std::vector<uint32_t> times(const std::vector<uint32_t>& samples, uint32_t bytes) {
  std::vector<uint32_t> out;
  for (uint32_t s : samples) out.push_back(s * bytes);
  return out;
}

TEST(RateCorrectionTest, SamplesPerFrame) {
  struct Case {
    const char* name;
    PcmFormat pcm;
    bool ntsc, runo;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"NTSC stereo", kStereo16, true, false, times(kNtscSamples, 4)},
      {"RUNO stereo", kStereo16, false, true, times(kRunoSamples, 4)},
      {"both: RUNO remains", kStereo16, true, true, times(kRunoSamples, 4)},
      {"NTSC mono is half", kMono16, true, false, times(kNtscSamples, 2)},
      {"RUNO mono is half", kMono16, false, true, times(kRunoSamples, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableMovie m(1000, c.pcm);
    if (c.ntsc) applyNtscCorrection(m.movie);
    if (c.runo) applyRunoCorrection(m.movie);
    EXPECT_EQ(m.playSizes(c.expected.size()), c.expected);
    // The written audio keeps its own sizes.
    EXPECT_EQ(m.movie.tables.audioSizes[1], 2940u);
  }
}

TEST(RateCorrectionTest, TotalsNeverDrift) {
  // Over a long movie the sum of the steps is the nearest whole sample to k * step.
  TableMovie m(200000, kStereo16);
  applyNtscCorrection(m.movie);
  uint64_t total = 0;
  for (uint32_t k = 0; k < 200000; ++k) total += m.movie.tables.audioPlaySizes[k];
  const double due = 199999.0 * 735.0 * kNtscFactor;
  EXPECT_NEAR(static_cast<double>(total) / 4.0, due, 0.5);
}

// 4-bit ADPCM stores half a byte per sample and channel; the audio clock multiplies each
// entry by 4 (stereo) or 8 (mono) output bytes per stored byte, and must then have moved
// by the corrected number of samples (4 output bytes per stereo sample).
TEST(RateCorrectionTest, AdpcmStepsAreStoredBytes) {
  struct Case {
    PcmFormat pcm;
    uint32_t outBytesPerInByte;
  } cases[] = {{{3, 2, 44100}, 4}, {{3, 1, 44100}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcm.channels);
    TableMovie m(kNtscSamples.size(), c.pcm);
    applyNtscCorrection(m.movie);
    uint64_t due = 0, clock = 0;
    for (std::size_t k = 0; k < kNtscSamples.size(); ++k) {
      due += kNtscSamples[k];
      clock += uint64_t{m.movie.tables.audioPlaySizes[k]} * c.outBytesPerInByte;
      if (c.pcm.channels == 2) {
        EXPECT_EQ(clock, due * 4) << k;
      } else {
        // A mono stored byte is two samples: the clock is due / 2 whole bytes, never
        // drifting by more than the one sample of a half byte.
        EXPECT_EQ(clock, due / 2 * 8) << k;
      }
    }
  }
}

TEST(RateCorrectionTest, RateTimesFramePeriodDoesNotWrap) {
  // 48000 x 100100 does not fit 32 bits; the frame has 800 samples (48000 / 59.94).
  TableMovie m(4, {2, 2, 48000}, 6000000, 100100);
  applyRunoCorrection(m.movie);
  const double step = 800 * kRunoFactor;
  const uint32_t e1 = static_cast<uint32_t>(step + 0.5);
  const uint32_t e2 = static_cast<uint32_t>(2 * step + 0.5);
  EXPECT_EQ(m.playSizes(3), (std::vector<uint32_t>{0, e1 * 4, (e2 - e1) * 4}));
}

TEST(RateCorrectionTest, AbsurdValuesNeitherCrashNorWrap) {
  // The largest rate and frame period: each step saturates instead of overflowing.
  TableMovie m(3, {2, 0xFFFFFFFF, 0xFFFFFFFF}, 1, 0xFFFFFFFF);
  applyNtscCorrection(m.movie);
  EXPECT_EQ(m.playSizes(3), (std::vector<uint32_t>{0, 0xFFFFFFFF, 0xFFFFFFFF}));
  // Without tables or with no time base nothing happens.
  Movie empty;
  applyRunoCorrection(empty);
  TableMovie noTimeBase(2, kStereo16, 0, 1);
  applyRunoCorrection(noTimeBase.movie);
  EXPECT_EQ(noTimeBase.playSizes(2), (std::vector<uint32_t>{2940, 2940}));
}

}  // namespace
}  // namespace korvel

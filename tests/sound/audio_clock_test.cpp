// The audio clock: frame windows, the wait for a frame's time, and the clock sizes of
// corrected tables. The cursor is the memory backend's, moved by a test clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/playback_bindings.h"
#include "app/playback_state.h"
#include "movie/frame_tables.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "platform/memory/sound_memory.h"
#include "sound/audio_clock.h"

namespace korvel {
namespace {

TEST(FrameWindow, OneFrameEitherSideOfTheClock) {
  struct Case {
    int32_t playPos;
    uint32_t clock;
    std::vector<uint32_t> inside, outside;
  } cases[] = {
      // Frame 1 after a start: [size - B, end) and [0, B).
      {0, 100, {900, 999, 0, 99}, {100, 500, 899}},
      {300, 100, {200, 399}, {199, 0, 400, 999}},  // 199: more than a frame behind
      {950, 100, {850, 999, 0, 49}, {50, 849}},    // wraps at the top
      {100, 100, {0, 199}, {200, 999}},            // lo at 0 exactly
      {0, 0, {}, {0, 1, 999}},                     // a frame without audio is never waited for
  };
  for (const Case& c : cases) {
    FrameWindow w = frameWindow(c.playPos, c.clock, 1000);
    for (uint32_t cur : c.inside) EXPECT_TRUE(cursorInWindow(w, cur, 1000)) << c.playPos << " cursor " << cur;
    for (uint32_t cur : c.outside) EXPECT_FALSE(cursorInWindow(w, cur, 1000)) << c.playPos << " cursor " << cur;
  }
}

// A test clock: sleeping moves time on and, while the stream plays, the cursor.
uint32_t fakeMs = 0;
uint32_t cursorBytesPerMs = 0;
int sleepsUntilStop = -1;
int sleeps = 0;
uint32_t fakeTicks() { return fakeMs; }
void fakeSleep(uint32_t ms) {
  fakeMs += ms;
  ++sleeps;
  advanceMemoryPlayCursor(cursorBytesPerMs * ms);
  if (sleepsUntilStop >= 0 && sleeps >= sleepsUntilStop) playbackState.stopRequested.store(1);
}
const ClockOps kFakeClock{fakeTicks, fakeSleep};

bool stopAsked() { return playbackState.stopRequested.load() != 0; }
const WaitExit kWaitExit{stopAsked, sleepMs};

class AudioClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemorySound();
    setClockForTests(&kFakeClock);
    fakeMs = 1000;
    cursorBytesPerMs = 176;  // about 44100 Hz stereo
    sleepsUntilStop = -1;
    sleeps = 0;
    playbackState.stopRequested.store(0);
    const SoundOps& ops = *memorySoundOps();
    s = SoundStream{};
    s.device = ops.createDevice();
    s.stream = ops.createStreamBuffer(s.device, 17664);
    s.bufferBytes = 17664;
    s.rate = 44100;
    ops.play(s.stream);
  }
  void TearDown() override {
    setClockForTests(nullptr);
    playbackState.stopRequested.store(0);
  }
  uint32_t cursor() { return memorySoundOps()->playCursor(s.stream); }
  SoundStream s;
  const uint32_t B = 2940;  // 735 samples of stereo
};

TEST_F(AudioClockTest, FrameOneWaitsUntilTheCursorReachesItsAudio) {
  waitForFrameTime(s, *memorySoundOps(), B, kWaitExit);
  EXPECT_GE(cursor(), B);
  EXPECT_LT(cursor(), B + cursorBytesPerMs);  // within one poll of its position
  EXPECT_EQ(s.playPos, int32_t(B));
  // Frame 2 then waits for 2B.
  waitForFrameTime(s, *memorySoundOps(), B, kWaitExit);
  EXPECT_GE(cursor(), 2 * B);
  EXPECT_LT(cursor(), 2 * B + cursorBytesPerMs);
  EXPECT_EQ(s.playPos, int32_t(2 * B));
}

TEST_F(AudioClockTest, ALateCursorDoesNotWait) {
  s.playPos = int32_t(2 * B);
  advanceMemoryPlayCursor(B - 1);  // more than one frame behind the clock
  EXPECT_FALSE(isFrameOnTime(s, *memorySoundOps(), B));
  advanceMemoryPlayCursor(2 * B + 1);  // past the frame's time
  EXPECT_FALSE(isFrameOnTime(s, *memorySoundOps(), B));
  waitForFrameTime(s, *memorySoundOps(), B, kWaitExit);
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(s.playPos, int32_t(3 * B));
}

TEST_F(AudioClockTest, ACursorAtRestEndsTheWaitAfterItsLimit) {
  cursorBytesPerMs = 0;  // a stream buffer that failed to start or stopped
  const uint32_t limit = frameWaitLimitMs(B, 44100);
  EXPECT_EQ(limit, 2 * 2940 * 1000 / 176400 + kFrameWaitMarginMs);
  waitForFrameTime(s, *memorySoundOps(), B, kWaitExit);
  EXPECT_EQ(fakeMs - 1000, limit);
  EXPECT_EQ(s.playPos, int32_t(B));
}

TEST_F(AudioClockTest, AStopRequestEndsTheWait) {
  cursorBytesPerMs = 0;
  sleepsUntilStop = 3;
  waitForFrameTime(s, *memorySoundOps(), B, kWaitExit);
  EXPECT_EQ(sleeps, 3);
}

TEST_F(AudioClockTest, WithoutSoundTheClockStandsAndFramesAreOnTime) {
  playbackState.soundActive.store(0);
  soundStream = s;
  EXPECT_EQ(isFrameOnTime(), 1);
  waitForFrameTime();
  advanceAudioClock();
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(soundStream.playPos, 0);
  soundStream = SoundStream{};
}

// audioPlaySizes of an ADPCM movie of 44100 Hz at 60 frames per second after a rate
// correction (the movie's own tables, as the playback setup makes them).
std::vector<uint32_t> correctedAdpcmSizes(uint32_t frames, double factor, uint32_t channels) {
  std::vector<uint32_t> sizes(frames, 735 * channels / 2);
  Movie m;
  m.pcm = PcmFormat{3, channels, 44100};
  m.info.timeBase = 60;
  m.info.framePeriod = 1;
  m.info.frameCount = frames;
  m.tables.audioPlaySizes = sizes.data();
  if (factor == kNtscFactor) applyNtscCorrection(m);
  else applyRunoCorrection(m);
  m.tables.audioPlaySizes = nullptr;
  return sizes;
}

TEST_F(AudioClockTest, CorrectedAdpcmClockRunsAtTheCorrectedSampleCount) {
  // 44100 Hz at 60 frames per second: 735 samples per frame; NTSC and RUNO factors.
  const uint32_t frames = 600;
  for (double factor : {kNtscFactor, kRunoFactor}) {
    for (uint32_t channels : {1u, 2u}) {
      const double step = 735 * factor;
      std::vector<uint32_t> plain(frames, 735 * channels / 2), corrected = correctedAdpcmSizes(frames, factor, channels);
      uint32_t out = channels == 1 ? 8 : 4;
      auto clockAfter = [&](std::vector<uint32_t>& sizes) {
        playbackState.soundActive.store(1);
        soundStream = SoundStream{};
        soundStream.bufferBytes = 0x7FFFFF00;  // long enough not to wrap here
        soundStream.outBytesPerInByte = int32_t(out);
        theMovie.info.frameCount = frames;
        theMovie.tables.audioPlaySizes = sizes.data();
        for (uint32_t k = 1; k < frames; ++k) {  // frame 0 does not move the clock
          frameRing.showIndex.store(k);
          advanceAudioClock();
        }
        int64_t pos = soundStream.playPos;
        theMovie.tables.audioPlaySizes = nullptr;
        theMovie.info.frameCount = 0;
        frameRing.showIndex.store(0);
        playbackState.soundActive.store(0);
        soundStream = SoundStream{};
        return pos / 4;  // sample frames of the stereo stream
      };
      int64_t plainSamples = clockAfter(plain), correctedSamples = clockAfter(corrected);
      EXPECT_EQ(plainSamples, int64_t(frames - 1) * (735 * channels / 2) * out / 4) << factor << " " << channels;
      int64_t due = int64_t((frames - 1) * step + 0.5);  // E(frames - 1)
      EXPECT_LE(std::llabs(correctedSamples - due), channels == 1 ? 1 : 0) << factor << " " << channels;
      EXPECT_NE(correctedSamples, plainSamples);
    }
  }
}

}  // namespace
}  // namespace korvel

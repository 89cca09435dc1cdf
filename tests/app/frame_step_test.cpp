// Pacing by the tick counter and the drop test, over a test clock and the memory sound
// backend.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_step.h"
#include "app/playback_state.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "platform/memory/sound_memory.h"
#include "platform/sound.h"
#include "settings/player_settings.h"
#include "sound/sound_stream.h"

namespace korvel {
namespace {

TEST(DueMilliseconds, FromTheOriginTruncatedToWholeMilliseconds) {
  struct Case {
    uint32_t show;
    int32_t origin;
    uint32_t framePeriod, timeBase;
    int64_t due;
  } cases[] = {
      {1, 0, 4, 60, 66}, {2, 0, 4, 60, 133}, {3, 0, 4, 60, 200},
      {5, 5, 4, 60, 0},                     // the origin frame is shown at once
      {7, 5, 4, 60, 133},                   // counted from the origin, not from frame 0
      {1, 0, 1001, 30000, 33}, {30, 0, 1001, 30000, 1001},
      {100000, 0, 1, 60, 1666666},          // long movies keep their precision
      {3, 0, 4, 0, 0},                      // no time base: never waits
  };
  for (const Case& c : cases)
    EXPECT_EQ(dueMilliseconds(c.show, c.origin, c.framePeriod, c.timeBase), c.due)
        << "frame " << c.show << " origin " << c.origin;
}

// A tick counter that moves on by one millisecond each time it is read.
uint32_t now = 0;
uint32_t tickingClock() { return ++now; }
void noSleep(uint32_t) {}
const ClockOps kTicking{tickingClock, noSleep};

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings(playerSettings);
    setClockForTests(&kTicking);
    now = 5000;
    playbackState.soundActive.store(0);
    playbackState.stopRequested.store(0);
    playbackState.originFrame = -1;
    theMovie.info.timeBase = 60;
    theMovie.info.framePeriod = 4;
  }
  void TearDown() override {
    setClockForTests(nullptr);
    playbackState.stopRequested.store(0);
    frameRing.showIndex.store(0);
  }
  // Paces frame show and returns the milliseconds since the origin when it was released.
  uint32_t pace(uint32_t show) {
    frameRing.showIndex.store(show);
    paceFrame();
    return now - playbackState.originTick;
  }
};

TEST_F(Pacing, FramesFollowTheTickScheduleFromTheFirstPacedFrame) {
  // After a start without pause the first paced frame becomes the origin.
  EXPECT_EQ(pace(1), 0u);
  EXPECT_EQ(playbackState.originFrame, 1);
  EXPECT_EQ(pace(2), 66u);
  EXPECT_EQ(pace(3), 133u);
  EXPECT_EQ(pace(4), 200u);
}

TEST_F(Pacing, ALateFrameDoesNotShiftTheFollowingOnes) {
  playbackState.originFrame = 0;
  playbackState.originTick = now;
  EXPECT_EQ(pace(1), 66u);
  now += 500;  // a stall: frames 2 to 8 are due by now
  for (uint32_t k = 2; k <= 8; ++k) {
    const uint32_t before = now;
    pace(k);
    EXPECT_LE(now - before, 1u) << "frame " << k << " waits";
  }
  EXPECT_EQ(pace(9), 600u) << "back on the schedule of the origin";
}

TEST_F(Pacing, NeverWaitsForTheFirstFrameNorInBenchmarkModeNorAfterAStop) {
  playbackState.originFrame = 0;
  playbackState.originTick = now;
  const uint32_t start = now;
  pace(0);
  playerSettings.benchMode = 1;
  pace(50);
  playerSettings.benchMode = 0;
  playbackState.stopRequested.store(1);
  pace(1000);  // due 66 seconds after the origin
  EXPECT_LT(now - start, 10u);
}

class DropTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kClockBytes = 400;
  void SetUp() override {
    resetSettings(playerSettings);
    resetMemorySound();
    useSoundOps(memorySoundOps());
    const SoundOps& ops = *memorySoundOps();
    soundStream = SoundStream{};
    soundStream.device = ops.createDevice();
    soundStream.stream = ops.createStreamBuffer(soundStream.device, 48128);
    soundStream.bufferBytes = 48128;
    soundStream.rate = 6000;
    ops.play(soundStream.stream);
    playSizes.assign(20, kClockBytes);
    theMovie.tables.audioPlaySizes = playSizes.data();
    theMovie.info.frameCount = 20;
    playbackState.soundActive.store(1);
  }
  void TearDown() override {
    theMovie.tables.audioPlaySizes = nullptr;
    theMovie.info.frameCount = 0;
    soundStream = SoundStream{};
    useSoundOps(nullptr);
    resetMemorySound();
    playbackState.soundActive.store(0);
    frameRing.showIndex.store(0);
    frameRing.readIndex.store(0);
  }
  std::vector<uint32_t> playSizes;
};

TEST_F(DropTest, OnlyALateFrameWithSoundAndAFrameReadBehindItIsDropped) {
  struct Case {
    const char* what;
    int32_t benchMode;
    uint32_t show, readIndex;
    int32_t sound;
    uint32_t cursorFrames;  // where the play cursor is, in frames of sound
    bool drop;
  } cases[] = {
      {"late", 0, 5, 9, 1, 7, true},
      {"on time", 0, 5, 9, 1, 5, false},
      {"still inside its window", 0, 5, 9, 1, 4, false},
      {"benchmark", 1, 5, 9, 1, 7, false},
      {"frame 0", 0, 0, 9, 1, 7, false},
      {"no sound", 0, 5, 9, 0, 7, false},
      {"the last frame read so far", 0, 5, 6, 1, 7, false},
  };
  for (const Case& c : cases) {
    playerSettings.benchMode = c.benchMode;
    playbackState.soundActive.store(c.sound);
    frameRing.showIndex.store(c.show);
    frameRing.readIndex.store(c.readIndex);
    // The clock stands where frame show is due; its window is one frame either side.
    soundStream.playPos = static_cast<int32_t>(c.show * kClockBytes);
    memorySoundOps()->setPosition(soundStream.stream, 0);
    memorySoundOps()->play(soundStream.stream);
    advanceMemoryPlayCursor(c.cursorFrames * kClockBytes + kClockBytes / 2);
    EXPECT_EQ(shouldDropFrame(), c.drop) << c.what;
  }
}

}  // namespace
}  // namespace korvel

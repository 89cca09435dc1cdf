// The ring's size and the reader's steps, driven one step at a time without the thread.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/frame_ring.h"
#include "base/last_error.h"
#include "app/playback_state.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "platform/file.h"
#include "playback_fixture.h"
#include "settings/player_settings.h"
#include "support/frame_encoder.h"

namespace korvel::test {
namespace {

TEST(RingSlotCount, AboutTwoSecondsOrFourWithNtscWithinItsBounds) {
  struct Case {
    uint32_t timeBase, framePeriod, frameCount;
    int32_t ntsc, slots;
  } cases[] = {
      {60, 1, 1000, 0, 120}, {60, 1, 1000, 1, 240}, {60, 4, 1000, 0, 30}, {30000, 1001, 1000, 0, 59},
      {10, 10, 1000, 0, 3},   // 2 slots at one frame a second: at least 3
      {10, 10, 1000, 1, 5},   // at least 5 with NTSC
      {60, 1, 40, 0, 41},     // a short movie needs no more than its frames and one
      {60, 1, 0, 0, 3},       // nor an empty one, but the minimum stays
      {60, 1, 1, 1, 5},
      {60000, 1, 100000, 0, kMaxSlots},  // an absurd rate cannot allocate without bound
      {0xFFFFFFFF, 1, 0xFFFFFFFF, 1, kMaxSlots},
      {60, 0, 1000, 0, 3},    // refused at open; still no division by zero here
  };
  for (const Case& c : cases) {
    MovieInfo info;
    info.timeBase = c.timeBase;
    info.framePeriod = c.framePeriod;
    info.frameCount = c.frameCount;
    EXPECT_EQ(ringSlotCount(info, c.ntsc), c.slots) << c.timeBase << "/" << c.framePeriod << " ntsc " << c.ntsc;
  }
}

TEST(RingSlotCount, LargePicturesGetFewerSlots) {
  struct Case {
    uint32_t width, height;
    int32_t slots;
  } cases[] = {
      {128, 120, 120},      // small pictures: two seconds of frames
      {2000, 1000, 44},     // 6 MB slots: what fits in 256 MiB
      {10000, 10000, 3},    // a slot alone is over the bound: the minimum stays
  };
  for (const Case& c : cases) {
    MovieInfo info;
    info.timeBase = 60;
    info.framePeriod = 1;
    info.frameCount = 1000;
    info.width = c.width;
    info.height = c.height;
    EXPECT_EQ(ringSlotCount(info, 0), c.slots) << c.width << "x" << c.height;
  }
}

class ReaderStep : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSettings(playerSettings);
    clearLastError();
    playbackState.soundActive.store(0);
  }
  void TearDown() override {
    releaseMovieBuffers();
    clearLastError();
  }
  // Opens the fixture movie and allocates a ring of slots slots, rewound to frame 0.
  void open(const FixtureMovie& movie, int32_t slots) {
    fixture = movie;
    ASSERT_EQ(openMovie(writeFixtureMovie("ring.qem", movie).c_str()), 1);
    ASSERT_EQ(readFrameTables(), 1);
    frameRing.slotCount = slots;
    frameRing.lookahead = slots - 1;
    ASSERT_EQ(allocateRing(), 1);
    ASSERT_EQ(restartPlayback(), 1);
    encoded = encodeTestMovie(TestCoding::Raw, movie.width, movie.height, movie.frames);
  }
  void readAll(int steps) {
    for (int i = 0; i < steps; ++i) EXPECT_EQ(readStep(0), 1);
  }
  bool slotHolds(uint32_t frame) const {
    const std::vector<uint8_t>& chunk = encoded.chunks[frame];
    const uint32_t slot = frame % static_cast<uint32_t>(frameRing.slotCount);
    return frameRing.slotLengths[slot] == chunk.size() &&
           std::memcmp(frameRing.slots[slot], chunk.data(), chunk.size()) == 0;
  }
  FixtureMovie fixture;
  EncodedMovie encoded;
};

TEST_F(ReaderStep, StaysLookaheadFramesAheadOfTheFrameShown) {
  FixtureMovie movie;
  movie.frames = 10;
  open(movie, 3);
  readAll(5);
  EXPECT_EQ(frameRing.readIndex.load(), 2u) << "two frames that are not shown yet, no more";
  EXPECT_EQ(frameRing.ringReady.load(), 1);
  // Showing a frame frees one slot; the reader never writes the slot of the frame shown
  // nor that of the frame before it.
  frameRing.showIndex.store(1);
  readAll(3);
  EXPECT_EQ(frameRing.readIndex.load(), 3u);
  EXPECT_TRUE(slotHolds(1));
  EXPECT_TRUE(slotHolds(2));
}

TEST_F(ReaderStep, ReadsEveryFrameInFileOrderSkippingTheAudioWhenTheSoundIsOff) {
  FixtureMovie movie;
  movie.frames = 7;
  open(movie, 3);
  for (uint32_t k = 0; k < movie.frames; ++k) {
    frameRing.showIndex.store(k);
    readAll(2);
    EXPECT_TRUE(slotHolds(k)) << "frame " << k;
  }
  EXPECT_EQ(frameRing.readIndex.load(), movie.frames);
  EXPECT_EQ(lastError(), nullptr);
}

TEST_F(ReaderStep, AShortMovieIsReadyOnceItsLastFrameIsRead) {
  FixtureMovie movie;
  movie.frames = 3;
  open(movie, 120);
  readAll(2);
  EXPECT_EQ(frameRing.ringReady.load(), 0);
  readAll(1);
  EXPECT_EQ(frameRing.ringReady.load(), 1);
  readAll(3);
  EXPECT_EQ(frameRing.readIndex.load(), 3u);
}

TEST_F(ReaderStep, ThePreviewGoesToSlotZeroAndLeavesTheIndexAlone) {
  FixtureMovie movie;
  movie.frames = 4;
  open(movie, 3);
  ASSERT_GE(seekFileTo(theMovie.file, theMovie.info.previewOffset), 0);
  EXPECT_EQ(readStep(1), 1);
  const std::vector<uint8_t> preview = encodeRaw(testPattern(movie.width, movie.height, 99));
  EXPECT_EQ(frameRing.slotLengths[0], preview.size());
  EXPECT_EQ(std::memcmp(frameRing.slots[0], preview.data(), preview.size()), 0);
  EXPECT_EQ(frameRing.readIndex.load(), 0u);
  EXPECT_EQ(frameRing.ringReady.load(), 0);
}

TEST_F(ReaderStep, ReleasingTwiceIsHarmless) {
  FixtureMovie movie;
  open(movie, 3);
  releaseMovieBuffers();
  releaseMovieBuffers();
  EXPECT_EQ(frameRing.slots, nullptr);
  EXPECT_EQ(frameRing.slotLengths, nullptr);
  EXPECT_FALSE(theMovie.file.isOpen());
}

}  // namespace
}  // namespace korvel::test

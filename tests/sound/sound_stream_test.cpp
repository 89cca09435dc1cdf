// Opening, closing, rewinding, starting and stopping the stream buffer over the memory
// sound backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/playback_bindings.h"
#include "base/last_error.h"
#include "app/playback_state.h"
#include "movie/movie_info.h"
#include "platform/memory/sound_memory.h"
#include "sound/sound_stream.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// Drives the stream buffer through its life on the global soundStream, with the memory backend
// recording each call and failing chosen ones on demand. SetUp supplies what openSound works from:
// an active sound flag, a PCM format, a chunk size and a slot count. Tests then open, rewind,
// start and stop, and check the recorded calls, the error text and the stream's fields. The buffer
// size calculation is also tested alone, as a plain function of its arguments.
class SoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemorySound();
    useSoundOps(memorySoundOps());
    clearLastError();
    soundStream = SoundStream{};
    playbackState.soundActive.store(1);
    theMovie.pcm = PcmFormat{2, 2, 44100};
    theMovie.info.audioChunkBytes = 2940;
    frameRing.slotCount = 3;
  }
  // closeSound comes first because it still needs the installed backend to release its objects. It
  // also runs after tests that have closed already, so a second close has to be harmless.
  void TearDown() override {
    closeSound();
    useSoundOps(nullptr);
    playbackState.soundActive.store(0);
  }
};

TEST(StreamBufferBytes, NextMultipleOf256AboveTheRingsAudioCappedByTheFileAndTheBound) {
  // The size is out x chunk x slots, doubled when runo is set, then raised to the next multiple of
  // 256 strictly above it: 511 gives 512, but 512 gives 768. A file length of 0 means no cap.
  // Otherwise out x fileBytes limits the product before the doubling, so 8 x 1000000 becomes
  // 16000000 with runo and ends at 16000256. The 0x40000000 rows reach 2^37, which does not fit in
  // 32 bits.
  struct { uint32_t out, chunk, slots; int runo; uint64_t fileBytes; uint32_t expect; } cases[] = {
      {1, 511, 1, 0, 0, 512},  {1, 512, 1, 0, 0, 768},  {1, 700, 1, 0, 0, 768},
      {1, 511, 1, 1, 0, 1024}, {1, 256, 1, 1, 0, 768},  {4, 735, 3, 0, 0, 8960},
      {8, 735, 3, 1, 0, 35328},
      {4, 735, 3, 0, 1 << 20, 8960},  // a file that holds the ring's sound: unchanged
      // A chunk size near the file's length: never more sound than the file holds.
      {8, 1000000, 120, 0, 1000000, 8000256},
      {8, 1000000, 120, 1, 1000000, 16000256},
      {8, 0x40000000, 8, 1, 0, kMaxStreamBufferBytes},  // the fixed bound
      {8, 0x40000000, 8, 1, 1ull << 40, kMaxStreamBufferBytes},
  };
  for (auto c : cases)
    EXPECT_EQ(streamBufferBytes(c.out, c.chunk, c.slots, c.runo, c.fileBytes), c.expect)
        << c.out << " x " << c.chunk << " x " << c.slots << " runo " << c.runo << " file " << c.fileBytes;
}

TEST_F(SoundStreamTest, OpenMakesAPlayingPrimaryAndAStoppedStreamBuffer) {
  ASSERT_EQ(openSound(1), 1);
  EXPECT_EQ(soundStream.bufferBytes, 17664);  // 2940 * 3 * 2 = 17640
  EXPECT_EQ(memoryStreamBytes().size(), 17664u);
  EXPECT_EQ(memoryStreamRate(), 44100u);
  EXPECT_FALSE(memoryStreamPlaying());
  // The order matters: the primary buffer gets its format and plays before the stream buffer is
  // made.
  EXPECT_EQ(memorySoundCalls(), (std::vector<std::string>{"createDevice", "setCooperativeLevel",
                                                          "createPrimaryBuffer", "setPrimaryFormat",
                                                          "playPrimary", "createStreamBuffer"}));
  closeSound();
  auto calls = memorySoundCalls();
  // Only the last five calls belong to the close. Both buffers are stopped first, then released
  // before the device that made them.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
            (std::vector<std::string>{"stop", "stopPrimary", "releaseStreamBuffer",
                                      "releasePrimaryBuffer", "releaseDevice"}));
  EXPECT_EQ(soundStream.device, nullptr);
  EXPECT_EQ(soundStream.primary, nullptr);
  EXPECT_EQ(soundStream.stream, nullptr);
}

TEST_F(SoundStreamTest, EachFailedSetupStepHasItsMessage) {
  struct { const char* call; const char* message; } cases[] = {
      {"createDevice", "error DirectSoundCreate"},
      {"setCooperativeLevel", "error DirectSound SetCooperativeLevel"},
      {"createPrimaryBuffer", "error CreateSoundBuffer primary"},
      {"setPrimaryFormat", "error DirectSound SetFormat"},
      {"playPrimary", "error Play primary"},
      {"createStreamBuffer", "error CreateSoundBuffer second"},
  };
  for (auto c : cases) {
    resetMemorySound();
    clearLastError();
    // Each case starts from an empty stream, so the pointers checked below can only come from this
    // setup.
    soundStream = SoundStream{};
    failMemorySoundCall(c.call);
    EXPECT_EQ(openSound(0), 0) << c.call;
    ASSERT_NE(lastError(), nullptr) << c.call;
    EXPECT_STREQ(lastError(), c.message);
    // When the first step fails there is no device at all. Later failures may leave earlier
    // objects in soundStream, where closeSound finds them.
    if (std::string(c.call) == "createDevice") {
      EXPECT_EQ(soundStream.device, nullptr);
    }
    closeSound();  // releases whatever the failed setup made
    EXPECT_EQ(soundStream.device, nullptr);
    EXPECT_EQ(soundStream.primary, nullptr);
  }
}

TEST_F(SoundStreamTest, HeaderValuesThatCannotMakeABufferFailTheSetupAndHugeChunksAreBounded) {
  theMovie.pcm.rate = 0;
  EXPECT_EQ(openSound(0), 0);
  EXPECT_STREQ(lastError(), "error DirectSound SetFormat");
  // Releases what the failed setup had made before the same stream is opened again.
  closeSound();
  theMovie.pcm.rate = 44100;
  // Times 3 slots, 8 output bytes and the doubling this is about 103 billion bytes, so the bound
  // has to apply before the size is stored as an int32_t.
  theMovie.info.audioChunkBytes = 0x7FFFFFF0;
  soundStream.outBytesPerInByte = 8;
  EXPECT_EQ(openSound(1), 1);
  EXPECT_EQ(soundStream.bufferBytes, static_cast<int32_t>(kMaxStreamBufferBytes));
}

TEST_F(SoundStreamTest, WithoutSoundNothingIsCreatedButPositionsAreCleared) {
  playbackState.soundActive.store(0);
  EXPECT_EQ(openSound(0), 1);
  // Nonzero values everywhere, so that the zeros checked below prove a real clearing.
  soundStream.writeCursor = 100;
  soundStream.playPos = 200;
  soundStream.adpcm.left = {123, 9};
  soundStream.adpcm.right = {-5, 3};
  EXPECT_EQ(resetSoundPosition(), 1);
  startSound();
  stopSound();
  // The open, rewind, start and stop above all ran without reaching the backend.
  EXPECT_TRUE(memorySoundCalls().empty());
  EXPECT_EQ(soundStream.writeCursor, 0);
  EXPECT_EQ(soundStream.playPos, 0);
  EXPECT_EQ(soundStream.adpcm.left.predictor, 0);
  EXPECT_EQ(soundStream.adpcm.left.stepIndex, 0);
  EXPECT_EQ(soundStream.adpcm.right.predictor, 0);
  EXPECT_EQ(soundStream.adpcm.right.stepIndex, 0);
}

TEST_F(SoundStreamTest, AFailedRewindClearsNothing) {
  ASSERT_EQ(openSound(0), 1);
  soundStream.writeCursor = 64;
  soundStream.playPos = 32;
  soundStream.adpcm.left = {7, 7};
  // The device is rewound before the fields are cleared. If that fails, the cursors and the ADPCM
  // state must go on describing the buffer as it stands.
  failMemorySoundCall("setPosition");
  EXPECT_EQ(resetSoundPosition(), 0);
  EXPECT_STREQ(lastError(), "error DirectSound SetCurrentPosition");
  EXPECT_EQ(soundStream.writeCursor, 64);
  EXPECT_EQ(soundStream.playPos, 32);
  EXPECT_EQ(soundStream.adpcm.left.predictor, 7);
}

TEST_F(SoundStreamTest, StartAndStopPlayTheStreamBuffer) {
  ASSERT_EQ(openSound(0), 1);
  ASSERT_EQ(resetSoundPosition(), 1);
  startSound();
  EXPECT_TRUE(memoryStreamPlaying());
  // 17640 bytes at 176400 per second. The ring has only 8960 bytes, so the cursor passes its end
  // once and the played time cannot be read from the position alone.
  advanceMemoryPlayCursor(44100 * 4 / 10);  // a tenth of a second
  EXPECT_DOUBLE_EQ(playedMilliseconds(), 100.0);
  stopSound();
  EXPECT_FALSE(memoryStreamPlaying());
  EXPECT_EQ(lastError(), nullptr);
}

TEST_F(SoundStreamTest, PlayedTimeCountsWrapsAndRestartsWithARewind) {
  ASSERT_EQ(openSound(0), 1);
  startSound();
  uint32_t size = uint32_t(soundStream.bufferBytes);
  // Each step stops one sample frame short of a full turn, so the cursor ends up 4 bytes further
  // back each time while the played total grows by 8956.
  for (int i = 0; i < 5; ++i) advanceMemoryPlayCursor(size - 4);
  EXPECT_DOUBLE_EQ(playedMilliseconds(), 5.0 * (size - 4) * 1000.0 / (44100 * 4));
  ASSERT_EQ(resetSoundPosition(), 1);
  EXPECT_DOUBLE_EQ(playedMilliseconds(), 0.0);
}

TEST_F(SoundStreamTest, AFailedStartIsReportedAndThePlaybackGoesOnSilently) {
  ASSERT_EQ(openSound(0), 1);
  failMemorySoundCall("play");
  startSound();
  EXPECT_STREQ(lastError(), "error Play second");
  // Without sound the frames are paced by the tick counter, not by a cursor at rest.
  EXPECT_EQ(playbackState.soundActive.load(), 0);
  // The sound flag is already 0 here, yet the close must still release the buffer that was opened.
  closeSound();
  EXPECT_EQ(soundStream.stream, nullptr);
}

// A chunk size field near the file's length (one flipped bit does it): the playback's
// stream buffer holds at most the sound the file can hold, not chunk x slots.
TEST_F(SoundStreamTest, ThePlaybacksBufferIsCappedByTheMoviesLength) {
  const std::string path = test::writeTestFile("stream-cap.bin", std::vector<uint8_t>(1000));
  // The file has to be open before openSound, which takes its length of 1000 bytes as the cap.
  // Without it the size would start from 8 x 900 x 120 = 864000.
  ASSERT_TRUE(openFileRead(path.c_str(), theMovie.file));
  theMovie.info.audioChunkBytes = 900;
  frameRing.slotCount = 120;
  soundStream.outBytesPerInByte = 8;
  EXPECT_EQ(openSound(0), 1);
  EXPECT_EQ(soundStream.bufferBytes, 8192);  // 8 x 1000 = 8000, next multiple of 256
  // theMovie is global and outlives this test, so the file is closed here; TearDown does not do
  // it.
  closeFile(theMovie.file);
}

}  // namespace
}  // namespace korvel

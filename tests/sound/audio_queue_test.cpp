// Queueing frames' audio into the stream buffer (memory sound backend).
#include <gtest/gtest.h>

#include <vector>

#include "base/last_error.h"
#include "app/playback_bindings.h"
#include "app/playback_state.h"
#include "movie/movie_info.h"
#include "platform/memory/sound_memory.h"
#include "sound/audio_queue.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// Each test puts stored chunks into a ring held by the memory backend, then checks the write
// cursor, the lock calls or the ring's bytes against an expectation built separately. SetUp leaves
// the stream without a buffer, so makeBuffer has to run before queue, and it fills in only the
// fields that queueing uses, without going through openSound. Expected bytes come from swapped for
// 16-bit stereo and from one single decodeAdpcm4 run for ADPCM. The last test works on the global
// soundStream, theMovie and playbackState instead, and has to put them back itself.
class AudioQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMemorySound();
    clearLastError();
    stream = SoundStream{};
  }
  // A stream buffer of the given size straight from the backend.
  void makeBuffer(uint32_t bytes, int32_t outBytesPerInByte) {
    const SoundOps& ops = *memorySoundOps();
    stream.device = ops.createDevice();
    stream.stream = ops.createStreamBuffer(stream.device, bytes);
    stream.bufferBytes = int32_t(bytes);
    // Must agree with the format later given to queue: 1 for {2, 2}, 2 for {2, 1}, 4 for {3, 2}
    // and 8 for {3, 1}.
    stream.outBytesPerInByte = outBytesPerInByte;
  }
  int queue(const AudioFormat& f, const std::vector<uint8_t>& chunk, uint32_t audioSize) {
    return queueFrameAudio(stream, *memorySoundOps(), f, chunk.data(), uint32_t(chunk.size()), audioSize);
  }
  SoundStream stream;
};

// The stereo 16-bit stream of stored bytes: each pair swapped.
std::vector<uint8_t> swapped(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size());
  // i ^ 1 exchanges 0 with 1, 2 with 3 and so on. The input length must be even, or the last index
  // would pair with one past the end.
  for (size_t i = 0; i < in.size(); ++i) out[i] = in[i ^ 1];
  return out;
}

// A lock that works locksLeft times and then fails.
int locksLeft = 0;
// The counter also drops on a refused call, so a test sets locksLeft again before each frame it
// wants to let through. It lives outside the function because the lock entry is a plain function
// pointer with no room for state.
int lockWhileAllowed(void* s, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  if (locksLeft-- <= 0) return 0;
  return memorySoundOps()->lock(s, offset, bytes, parts);
}

TEST(AdvanceCursor, WrapsAtTheBufferEnd) {
  struct { int32_t pos; uint32_t bytes; int32_t size; int32_t expect; } cases[] = {
      {0, 100, 512, 100}, {412, 100, 512, 0}, {500, 100, 512, 88}, {0, 0, 512, 0},
      {10, 1030, 512, 16},  // a step longer than the buffer still lands inside it
  };
  // 10 + 1030 = 1040 is two whole turns of 512 plus 16, so taking the size off once would not be
  // enough.
  for (auto c : cases) EXPECT_EQ(advanceCursor(c.pos, c.bytes, c.size), c.expect) << c.pos << "+" << c.bytes;
}

TEST_F(AudioQueueTest, APieceThatWrapsContinuesAtByteZero) {
  makeBuffer(1024, 1);
  AudioFormat f{2, 2};
  std::vector<uint8_t> chunk = test::pseudoRandomBytes(400, 1);
  stream.writeCursor = 800;  // 224 bytes to the end, 176 after the wrap
  ASSERT_EQ(queue(f, chunk, 400), 1);
  EXPECT_EQ(stream.writeCursor, 176);
  std::vector<uint8_t> ring = memoryStreamBytes(), expect = swapped(chunk);
  // Joins the ring's tail and its start back into stream order: 224 bytes from 800, then 176 from
  // 0.
  std::vector<uint8_t> got(ring.begin() + 800, ring.end());
  got.insert(got.end(), ring.begin(), ring.begin() + 176);
  EXPECT_EQ(got, expect);
  // The gap between the new write position and the old one keeps its initial zeros, so nothing was
  // written outside the 400 bytes.
  EXPECT_TRUE(std::all_of(ring.begin() + 176, ring.begin() + 800, [](uint8_t b) { return b == 0; }));
}

TEST_F(AudioQueueTest, AFrameWithoutAudioWritesNothing) {
  makeBuffer(1024, 1);
  stream.writeCursor = 300;
  std::vector<uint8_t> chunk = test::pseudoRandomBytes(64, 2);
  // The chunk holds 64 bytes, but the size argument of 0 decides, and the buffer is not even
  // locked.
  ASSERT_EQ(queue(AudioFormat{2, 2}, chunk, 0), 1);
  EXPECT_EQ(stream.writeCursor, 300);
  auto calls = memorySoundCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "lock"), 0);
}

TEST_F(AudioQueueTest, LargeFramesGoInPiecesOf10240Bytes) {
  // 6000 stored ADPCM stereo bytes: 24000 output bytes = 10240 + 10240 + 3520.
  makeBuffer(65536, 4);
  std::vector<uint8_t> chunk = test::pseudoRandomBytes(6000, 3);
  ASSERT_EQ(queue(AudioFormat{3, 2}, chunk, 6000), 1);
  EXPECT_EQ(stream.writeCursor, 24000);
  auto calls = memorySoundCalls();
  // Each piece takes its own lock, and the equal unlock count shows that none stays held.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "lock"), 3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "unlock"), 3);
}

TEST_F(AudioQueueTest, AnAudioSizeBeyondTheChunkIsCutToTheChunk) {
  makeBuffer(4096, 1);
  std::vector<uint8_t> chunk = test::pseudoRandomBytes(256, 4);
  ASSERT_EQ(queue(AudioFormat{2, 2}, chunk, 100000), 1);
  EXPECT_EQ(stream.writeCursor, 256);
  std::vector<uint8_t> ring = memoryStreamBytes();
  EXPECT_EQ(std::vector<uint8_t>(ring.begin(), ring.begin() + 256), swapped(chunk));
}

TEST_F(AudioQueueTest, AFailedLockLosesThatPieceOnlyAndTheNextFrameKeepsItsPlace) {
  // The frame's pieces after the failed one are skipped too, but the write position
  // moves past the whole frame, so the next frame's sound is not played early.
  makeBuffer(65536, 1);
  std::vector<uint8_t> chunk = test::pseudoRandomBytes(30000, 5);
  locksLeft = 1;
  // Works on a copy of the table, so the shared memory backend keeps its own lock for the other
  // tests.
  SoundOps ops = *memorySoundOps();
  ops.lock = lockWhileAllowed;
  // The first piece of 10240 bytes is written and the second lock fails. The call returns 0, yet
  // the cursor still moves by 30000.
  EXPECT_EQ(queueFrameAudio(stream, ops, AudioFormat{2, 2}, chunk.data(), 30000, 30000), 0);
  EXPECT_STREQ(lastError(), "error DirectSound Lock second");
  EXPECT_EQ(stream.writeCursor, 30000);
  std::vector<uint8_t> next = test::pseudoRandomBytes(256, 6);
  locksLeft = 1;
  EXPECT_EQ(queueFrameAudio(stream, ops, AudioFormat{2, 2}, next.data(), 256, 256), 1);
  EXPECT_EQ(stream.writeCursor, 30256);
  std::vector<uint8_t> ring = memoryStreamBytes();
  EXPECT_EQ(std::vector<uint8_t>(ring.begin(), ring.begin() + 10240),
            swapped(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 10240)));
  EXPECT_EQ(std::vector<uint8_t>(ring.begin() + 30000, ring.begin() + 30256), swapped(next));
}

TEST_F(AudioQueueTest, AdpcmStateCarriesAcrossPiecesAndFrames) {
  // Frames queued one after another give the same stream as one decode of all of it.
  for (uint32_t channels : {1u, 2u}) {
    // Run by hand for the second channel count, which must start with an empty ring, a cursor at 0
    // and a cleared ADPCM state.
    SetUp();
    int32_t out = int32_t(outBytesPerInByteFor(3, channels));
    // Large enough to avoid a wrap: mono gives 9601 x 8 = 76808 bytes, stereo 9600 x 4 = 38400.
    // The ring can then be compared from byte 0.
    makeBuffer(1 << 20, out);
    const uint32_t sizes[] = {3000, 1, 0, 2600, 4000};  // odd and empty frames too
    std::vector<uint8_t> all;
    for (uint32_t i = 0; i < 5; ++i) {
      if (channels == 2 && sizes[i] % 2) continue;  // odd stereo frames do not join up
      std::vector<uint8_t> chunk = test::pseudoRandomBytes(4096, 10 + i);
      ASSERT_EQ(queue(AudioFormat{3, channels}, chunk, sizes[i]), 1);
      // Only the first sizes[i] bytes of the 4096-byte chunk belong to the stream. The first frame
      // alone gives 12000 bytes in stereo, so the state must also survive a piece boundary inside
      // a frame.
      all.insert(all.end(), chunk.begin(), chunk.begin() + sizes[i]);
    }
    std::vector<uint8_t> expect(all.size() * out);
    AdpcmState st;
    decodeAdpcm4(all.data(), uint32_t(all.size()), channels, st,
                 SoundParts{expect.data(), uint32_t(expect.size()), nullptr, 0});
    std::vector<uint8_t> ring = memoryStreamBytes();
    EXPECT_EQ(std::vector<uint8_t>(ring.begin(), ring.begin() + expect.size()), expect) << channels;
    EXPECT_EQ(stream.adpcm.left.predictor, st.left.predictor);
    EXPECT_EQ(stream.adpcm.right.stepIndex, st.right.stepIndex);
  }
}

TEST_F(AudioQueueTest, ModuleFormUsesTheFrameAtReadIndex) {
  useSoundOps(memorySoundOps());
  makeBuffer(4096, 2);
  soundStream = stream;
  uint32_t sizes[] = {10, 6};
  theMovie.tables.audioSizes = sizes;
  theMovie.info.frameCount = 2;
  theMovie.info.audioChunkBytes = 16;
  theMovie.pcm = PcmFormat{2, 1, 22050};
  // Index 1 selects the size 6, which gives 12 output bytes. Using entry 0 by mistake would give
  // 20.
  frameRing.readIndex.store(1);
  std::vector<uint8_t> chunk = test::pseudoRandomBytes(16, 6);
  // With sound off the call still reports success, but the cursor stays where it was.
  playbackState.soundActive.store(0);
  EXPECT_EQ(queueFrameAudio(chunk.data()), 1);
  EXPECT_EQ(soundStream.writeCursor, 0);
  playbackState.soundActive.store(1);
  EXPECT_EQ(queueFrameAudio(chunk.data()), 1);
  EXPECT_EQ(soundStream.writeCursor, 12);  // 6 stored mono bytes, doubled
  // The sizes array is local to this test, so the global table must not keep pointing at it.
  theMovie.tables.audioSizes = nullptr;
  theMovie.info = MovieInfo{};
  frameRing.readIndex.store(0);
  playbackState.soundActive.store(0);
  soundStream = SoundStream{};
  useSoundOps(nullptr);
}

}  // namespace
}  // namespace korvel

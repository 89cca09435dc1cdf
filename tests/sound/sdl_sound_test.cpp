// The SDL sound backend on SDL's disk driver (every byte the device takes lands in a
// file) and on its dummy driver (a device that runs in real time).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "base/last_error.h"
#include "platform/clock.h"
#include "sound/audio_queue.h"
#include "sound/sound_stream.h"

namespace korvel {
namespace {

std::vector<uint8_t> soundBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = uint8_t(seed >> 16) | 1;  // no zero bytes: silence is told apart from audio
  }
  return v;
}

// Drops every all-zero sample frame (4 bytes): what is left is the audio in order.
std::vector<uint8_t> withoutSilence(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    if (bytes[i] | bytes[i + 1] | bytes[i + 2] | bytes[i + 3]) out.insert(out.end(), &bytes[i], &bytes[i + 4]);
  }
  return out;
}

struct DiskCase {
  const char* name;
  AudioFormat format;
  uint32_t chunkBytes;  // one frame's stored audio
};

class SdlDiskPlayback : public ::testing::TestWithParam<DiskCase> {};

TEST_P(SdlDiskPlayback, TheDeviceGetsTheWholeStreamInOrder) {
  const DiskCase& c = GetParam();
  const std::string file = std::string(KORVEL_TEST_OUTPUT_DIR) + "/sdl_disk_" + c.name + ".raw";
  std::system((std::string("mkdir -p ") + KORVEL_TEST_OUTPUT_DIR).c_str());
  std::remove(file.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);

  const uint32_t frames = 150;
  std::vector<std::vector<uint8_t>> chunks;
  std::vector<uint8_t> stored;
  for (uint32_t k = 0; k < frames; ++k) {
    chunks.push_back(soundBytes(c.chunkBytes, k + 1));
    stored.insert(stored.end(), chunks.back().begin(), chunks.back().end());
  }
  const uint32_t out = outBytesPerInByteFor(c.format.sampleCode, c.format.channels);
  std::vector<uint8_t> expect(stored.size() * out);
  AdpcmState state;
  convertAudio(c.format, state, stored.data(), uint32_t(stored.size()),
               SoundParts{expect.data(), uint32_t(expect.size()), nullptr, 0});

  const SoundOps& ops = *sdlSoundOps();
  SoundStream s;
  s.outBytesPerInByte = int32_t(out);
  ASSERT_EQ(openSound(s, ops, SoundSetup{44100, c.chunkBytes, 8, 0}), 1) << lastError();
  ASSERT_EQ(resetSoundPosition(s, ops, 1), 1);
  ASSERT_LT(uint64_t(s.bufferBytes) * 4, expect.size());  // the ring wraps several times

  // Written like the reader thread writes: a frame goes in only while it fits between
  // the bytes written and the play cursor.
  const uint64_t frameBytes = uint64_t(c.chunkBytes) * out;
  uint64_t written = 0;
  uint32_t k = 0;
  auto writeWhatFits = [&] {
    while (k < frames && written - ops.bytesPlayed(s.stream) + frameBytes <= uint64_t(s.bufferBytes)) {
      ASSERT_EQ(queueFrameAudio(s, ops, c.format, chunks[k].data(), c.chunkBytes, c.chunkBytes), 1);
      written += frameBytes;
      ++k;
    }
  };
  writeWhatFits();
  ASSERT_EQ(startSound(s, ops), 1);
  const int64_t deadline = monotonicMicros() + 20'000'000;
  while ((k < frames || ops.bytesPlayed(s.stream) < written) && monotonicMicros() < deadline) {
    writeWhatFits();
    std::this_thread::yield();
  }
  EXPECT_EQ(ops.bytesPlayed(s.stream), expect.size());
  stopSound(s, ops);
  closeSound(s, ops);

  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(got.size(), expect.size());
  std::vector<uint8_t> audio = withoutSilence(got), expected = withoutSilence(expect);
  ASSERT_EQ(audio.size(), expected.size());
  EXPECT_TRUE(audio == expected);
  std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlDiskPlayback,
                         ::testing::Values(DiskCase{"pcm16_stereo", {2, 2}, 2940},
                                           DiskCase{"pcm16_mono", {2, 1}, 1470},
                                           DiskCase{"adpcm_stereo", {3, 2}, 736},
                                           DiskCase{"adpcm_mono", {3, 1}, 368}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the dummy driver, a device running in real time.
class SdlDummyCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    s.outBytesPerInByte = 1;
    ASSERT_EQ(openSound(s, ops, SoundSetup{44100, 8192, 4, 0}), 1) << lastError();
    ASSERT_EQ(resetSoundPosition(s, ops, 1), 1);
  }
  void TearDown() override { closeSound(s, ops); }
  void write(uint32_t bytes) {
    std::vector<uint8_t> chunk = soundBytes(bytes, 7);
    ASSERT_EQ(queueFrameAudio(s, ops, AudioFormat{2, 2}, chunk.data(), bytes, bytes), 1);
  }
  const SoundOps& ops = *sdlSoundOps();
  SoundStream s;
};

TEST_F(SdlDummyCursor, MovesForwardWhilePlayingAndHoldsWhenStopped) {
  write(32768);  // about 186 ms of audio
  ASSERT_EQ(startSound(s, ops), 1);
  uint64_t last = 0;
  for (int i = 0; i < 60; ++i) {
    sleepMs(2);
    uint64_t played = ops.bytesPlayed(s.stream);
    uint32_t cursor = ops.playCursor(s.stream);
    EXPECT_GE(played, last);
    EXPECT_LE(played, 32768u);
    EXPECT_LT(cursor, uint32_t(s.bufferBytes));
    EXPECT_EQ(cursor % 4, 0u);  // whole sample frames
    last = played;
  }
  EXPECT_GT(last, 0u);
  stopSound(s, ops);
  uint64_t held = ops.bytesPlayed(s.stream);
  sleepMs(60);
  EXPECT_EQ(ops.bytesPlayed(s.stream), held);
}

TEST_F(SdlDummyCursor, StopsAtTheEndOfWhatWasWritten) {
  write(4096);  // about 23 ms of audio
  ASSERT_EQ(startSound(s, ops), 1);
  const int64_t deadline = monotonicMicros() + 3'000'000;
  while (ops.bytesPlayed(s.stream) < 4096 && monotonicMicros() < deadline) sleepMs(5);
  sleepMs(100);
  EXPECT_EQ(ops.bytesPlayed(s.stream), 4096u);  // silence after it, and the cursor holds
  EXPECT_EQ(ops.playCursor(s.stream), 4096u);
}

}  // namespace
}  // namespace korvel

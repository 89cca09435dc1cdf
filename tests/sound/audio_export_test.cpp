// The exported stream of a whole movie is what the player queues for it, frame by frame.
#include <gtest/gtest.h>

#include "support/test_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "platform/memory/sound_memory.h"
#include "sound/audio_export.h"
#include "sound/audio_queue.h"

namespace korvel {
namespace {

// A movie file of frames laid out as the containers do: each frame's video chunk, then
// its audio chunk of audioChunkBytes. Only what the audio needs is filled in.
struct HandMovie {
  Movie movie;
  std::vector<uint32_t> video, audio;
  std::vector<std::vector<uint8_t>> chunks;
  std::string path;
  HandMovie(const PcmFormat& pcm, uint32_t chunkBytes, std::vector<uint32_t> audioSizes, size_t cutEnd = 0) {
    // Tests run as parallel processes: the path is unique to this process.
    path = test::testFilePath("hand_movie_" + std::to_string(pcm.sampleCode) + "_" + std::to_string(pcm.channels) +
                              ".bin");
    audio = std::move(audioSizes);
    std::vector<uint8_t> bytes(64, 0xEE);  // a header the audio does not read
    for (size_t k = 0; k < audio.size(); ++k) {
      video.push_back(uint32_t(17 * k + 3));
      std::vector<uint8_t> v = test::pseudoRandomBytes(video.back(), uint32_t(100 + k));
      bytes.insert(bytes.end(), v.begin(), v.end());
      chunks.push_back(test::pseudoRandomBytes(chunkBytes, uint32_t(k + 1)));
      bytes.insert(bytes.end(), chunks.back().begin(), chunks.back().end());
    }
    bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(std::min(cutEnd, bytes.size())), bytes.end());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    movie.pcm = pcm;
    movie.info.frameCount = uint32_t(audio.size());
    movie.info.dataOffset = 64;
    movie.info.audioChunkBytes = chunkBytes;
    movie.tables.videoSizes = video.data();
    movie.tables.audioSizes = audio.data();
    EXPECT_TRUE(openFileRead(path.c_str(), movie.file));
  }
  ~HandMovie() {
    closeFile(movie.file);
    std::remove(path.c_str());
  }
};

TEST(MovieStreamAudio, EqualsWhatThePlayerQueues) {
  const PcmFormat formats[] = {{2, 2, 44100}, {2, 1, 22050}, {3, 2, 32000}, {3, 1, 32000}};
  for (const PcmFormat& pcm : formats) {
    // Sizes as a QEM table may give them: full, short, empty, odd, beyond the chunk.
    std::vector<uint32_t> sizes = {1000, 1000, 0, 999, 6000, 512, 1000, 1000};
    if (pcm.sampleCode == 3 && pcm.channels == 2) sizes[3] = 998;  // odd stereo frames cut units
    HandMovie hand(pcm, 1000, sizes);
    std::vector<uint8_t> exported;
    ASSERT_EQ(movieStreamAudio(hand.movie, exported), 1) << lastError();

    resetMemorySound();
    const SoundOps& ops = *memorySoundOps();
    SoundStream s;
    s.outBytesPerInByte = int32_t(outBytesPerInByteFor(pcm.sampleCode, pcm.channels));
    s.device = ops.createDevice();
    s.bufferBytes = int32_t(streamBufferBytes(uint32_t(s.outBytesPerInByte), 1000, 16, 0));
    s.stream = ops.createStreamBuffer(s.device, uint32_t(s.bufferBytes));
    AudioFormat format{pcm.sampleCode, pcm.channels};
    for (size_t k = 0; k < sizes.size(); ++k)
      ASSERT_EQ(queueFrameAudio(s, ops, format, hand.chunks[k].data(), 1000, sizes[k]), 1);
    std::vector<uint8_t> ring = memoryStreamBytes();
    ASSERT_EQ(exported.size(), size_t(s.writeCursor)) << pcm.sampleCode << "/" << pcm.channels;
    EXPECT_TRUE(std::equal(exported.begin(), exported.end(), ring.begin())) << pcm.sampleCode << "/" << pcm.channels;
  }
}

TEST(MovieStreamAudio, AMovieCutShortReportsTheMissingAudio) {
  HandMovie hand(PcmFormat{2, 2, 44100}, 400, {400, 400, 400}, 10);
  std::vector<uint8_t> exported;
  clearLastError();
  EXPECT_EQ(movieStreamAudio(hand.movie, exported), 0);
  EXPECT_STREQ(lastError(), "PCM read error");
  EXPECT_EQ(exported.size(), 800u);  // the frames before it
}

TEST(WavHeader, PcmStereo16Bit) {
  std::vector<uint8_t> h = wavHeader(32000, 1000);
  ASSERT_EQ(h.size(), 44u);
  auto u32 = [&](size_t at) { return uint32_t(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24); };
  auto u16 = [&](size_t at) { return uint32_t(h[at] | h[at + 1] << 8); };
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 1036u);
  EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1u);
  EXPECT_EQ(u16(22), 2u);
  EXPECT_EQ(u32(24), 32000u);
  EXPECT_EQ(u32(28), 128000u);
  EXPECT_EQ(u16(32), 4u);
  EXPECT_EQ(u16(34), 16u);
  EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
  EXPECT_EQ(u32(40), 1000u);
}

}  // namespace
}  // namespace korvel

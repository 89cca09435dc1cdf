// The volume: samples written into the stream are scaled by the gain, whole samples
// only, across the two parts of a wrapping lock; 100 % keeps the bytes exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/memory/sound_memory.h"
#include "sound/audio_queue.h"
#include "sound/volume.h"

namespace korvel {
namespace {

std::vector<uint8_t> samplesLe(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (const int16_t s : samples) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return out;
}

TEST(Volume, ScalesEverySampleByTheGain) {
  const std::vector<int16_t> in = {0, 1, -1, 100, -100, 32767, -32768, 12345, -9};
  struct Case {
    int32_t percent;
    std::vector<int16_t> want;
  };
  const Case cases[] = {
      {100, {0, 1, -1, 100, -100, 32767, -32768, 12345, -9}},
      {90, {0, 0, 0, 90, -90, 29490, -29491, 11110, -8}},
      {50, {0, 0, 0, 50, -50, 16383, -16384, 6172, -4}},
      {10, {0, 0, 0, 10, -10, 3276, -3276, 1234, 0}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    // In one part, and split into two parts in the middle of a sample.
    for (const uint32_t split : {18u, 7u}) {
      std::vector<uint8_t> bytes = samplesLe(in);
      std::vector<uint8_t> second(bytes.begin() + split, bytes.end());
      bytes.resize(split);
      SoundParts parts{bytes.data(), static_cast<uint32_t>(bytes.size()), second.empty() ? nullptr : second.data(),
                       static_cast<uint32_t>(second.size())};
      applyGain(parts, 0, c.percent);
      bytes.insert(bytes.end(), second.begin(), second.end());
      EXPECT_EQ(bytes, samplesLe(c.want)) << "split at " << split;
    }
  }
}

TEST(Volume, LeavesHalfSamplesAtAnOddOffset) {
  // Buffer offset 5: byte 0 is the high byte of a sample begun before, bytes 1-2 a whole
  // sample (100), byte 3 the low byte of a sample that goes on after.
  std::vector<uint8_t> bytes = {0x7F, 100, 0, 0x55};
  SoundParts parts{bytes.data(), 4, nullptr, 0};
  applyGain(parts, 5, 50);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x7F, 50, 0, 0x55}));
}

TEST(Volume, AppliesToTheWrittenStream) {
  resetMemorySound();
  const SoundOps& ops = *memorySoundOps();
  SoundStream s;
  s.device = ops.createDevice();
  s.stream = ops.createStreamBuffer(s.device, 256);
  s.bufferBytes = 256;
  s.outBytesPerInByte = 1;
  s.writeCursor = 248;  // the frame wraps past the end of the buffer
  // 16-bit stereo stored high byte first: 1000, -2000, 3000, -4000, 5000, -6000.
  const std::vector<uint8_t> chunk = {0x03, 0xE8, 0xF8, 0x30, 0x0B, 0xB8, 0xF0, 0x60, 0x13, 0x88, 0xE8, 0x90};
  const AudioFormat format{2, 2};
  for (const int32_t percent : {100, 30, 0}) {
    SCOPED_TRACE(percent);
    setStreamGain(percent);
    s.writeCursor = 248;
    ASSERT_EQ(queueFrameAudio(s, ops, format, chunk.data(), 12, 12), 1);
    const std::vector<uint8_t> stream = memoryStreamBytes();
    std::vector<uint8_t> written(stream.begin() + 248, stream.end());
    written.insert(written.end(), stream.begin(), stream.begin() + 4);
    std::vector<int16_t> want;
    for (const int v : {1000, -2000, 3000, -4000, 5000, -6000}) want.push_back(static_cast<int16_t>(v * percent / 100));
    EXPECT_EQ(written, samplesLe(want));
  }
  setStreamGain(kFullGainPercent);
  ops.releaseStreamBuffer(s.stream);
  ops.releaseDevice(s.device);
}

}  // namespace
}  // namespace korvel

// Reading the encoder's WAV input: what is accepted and what is refused, from memory and
// from a file read piece by piece (the encoder's way), which must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "authoring/wav_reader.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// The low byte goes first, because RIFF stores its numbers in little-endian order. Bits above the
// sixteenth are dropped.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void tag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// The defaults describe a plain 16-bit stereo file with four samples, so a case names only what it
// changes. Declared and present data sizes are separate so that a header can promise more than the
// file holds.
struct WavShape {
  uint16_t format = 1, channels = 2, bits = 16;
  uint32_t rate = 44100;
  bool extensible = false, extraChunk = false, formatFirst = true;
  uint32_t dataBytes = 8;      // declared
  uint32_t presentBytes = 8;   // actually there
};

// The format body is built first, so that its size is known when the chunk header is written and
// the finished chunk can go on either side of the data.
std::vector<uint8_t> makeWav(const WavShape& s) {
  std::vector<uint8_t> fmt;
  put16(fmt, s.extensible ? 0xFFFE : s.format);
  put16(fmt, s.channels);
  put32(fmt, s.rate);
  // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for the default shape.
  put32(fmt, s.rate * s.channels * s.bits / 8);
  put16(fmt, s.channels * s.bits / 8);
  put16(fmt, s.bits);
  if (s.extensible) {
    // The extension holds 22 bytes after this count: 2 for the valid bits, 4 for the channel mask
    // and 16 for the sub-format GUID.
    put16(fmt, 22);
    put16(fmt, s.bits);
    put32(fmt, 3);
    put16(fmt, s.format);  // sub-format GUID, first two bytes are the code
    for (int i = 0; i < 14; ++i) fmt.push_back(0);
  }
  std::vector<uint8_t> b;
  tag(b, "RIFF");
  // The RIFF size stays 0 in each shape, so the accepted cases also need a reader that does not
  // refuse this value.
  put32(b, 0);
  tag(b, "WAVE");
  auto formatChunk = [&]() {
    tag(b, "fmt ");
    put32(b, fmt.size());
    b.insert(b.end(), fmt.begin(), fmt.end());
  };
  if (s.formatFirst) formatChunk();
  if (s.extraChunk) {
    tag(b, "LIST");
    // The declared size leaves out the pad byte. A reader that skipped only three bytes would look
    // for the next tag one byte too early.
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd length, padded
  }
  tag(b, "data");
  put32(b, s.dataBytes);
  // Samples count up from 0x0100, so a swapped byte order or a shifted start shows in the values;
  // the second one is 0x0101.
  for (uint32_t i = 0; i < s.presentBytes / 2; ++i) put16(b, 0x0100 + i);
  if (!s.formatFirst) formatChunk();
  return b;
}

TEST(WavReader, AcceptsAndRefuses) {
  struct Case {
    const char* name;
    WavShape shape;
    const char* error;  // nullptr: accepted
    size_t samples;
  };
  // The sample count covers all channels. Ten bytes of stereo are five samples, of which only two
  // whole frames, four samples, are kept.
  const Case cases[] = {
      {"stereo", {}, nullptr, 4},
      {"mono 48000", {.channels = 1, .rate = 48000}, nullptr, 4},
      {"extensible PCM", {.extensible = true}, nullptr, 4},
      {"padded chunk before data", {.extraChunk = true}, nullptr, 4},
      {"data longer than the file", {.dataBytes = 0xFFFFFFFF}, nullptr, 4},
      {"half a stereo frame at the end", {.dataBytes = 10, .presentBytes = 10}, nullptr, 4},
      {"float", {.format = 3, .bits = 32}, "WAVE sound must be 16-bit PCM", 0},
      {"8-bit", {.bits = 8}, "WAVE sound must be 16-bit PCM", 0},
      {"three channels", {.channels = 3}, "WAVE sound must be mono or stereo", 0},
      {"data before format", {.formatFirst = false}, "WAVE data before its format", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcmAudio audio;
    std::string error;
    const std::vector<uint8_t> bytes = makeWav(c.shape);
    const bool ok = parseWav(bytes, audio, error);
    WavStream stream;
    std::string streamError;
    const bool streamOk = stream.open(test::writeTestFile("shape.wav", bytes), streamError);
    EXPECT_EQ(streamOk, ok);
    EXPECT_EQ(streamError, error);
    if (c.error == nullptr) {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(audio.samples.size(), c.samples);
      EXPECT_EQ(audio.rate, c.shape.rate);
      EXPECT_EQ(audio.samples[1], 0x0101);
      // Piece by piece, past the end too (silence there).
      ASSERT_EQ(stream.frames * stream.format.channels, c.samples);
      std::vector<int16_t> got;
      for (uint64_t first = 0; first < stream.frames + 2; ++first) {
        // The -1 fill differs from silence and from the stored samples, so a value that the read
        // leaves untouched is noticed.
        std::vector<int16_t> piece(stream.format.channels, -1);
        ASSERT_TRUE(stream.read(first, 1, piece.data()));
        got.insert(got.end(), piece.begin(), piece.end());
      }
      std::vector<int16_t> want = audio.samples;
      // Two frames were read past the end, so two frames of zeros are expected there: four values
      // in stereo, two in mono.
      want.resize(want.size() + 2 * audio.channels, 0);
      EXPECT_EQ(got, want);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(WavReader, RefusesTruncatedHeaders) {
  const std::vector<uint8_t> full = makeWav({});
  // The default header is 44 bytes long: 12 for RIFF and WAVE, 24 for the format chunk and 8 for
  // the data tag and size. Even the longest cut, 43 bytes, lacks the last byte of the data size.
  for (size_t cut = 0; cut < 44; ++cut) {
    PcmAudio audio;
    std::string error;
    const std::vector<uint8_t> part(full.begin(), full.begin() + cut);
    EXPECT_FALSE(parseWav(part, audio, error)) << cut;
    WavStream stream;
    EXPECT_FALSE(stream.open(test::writeTestFile("cut.wav", part), error)) << cut;
  }
}

}  // namespace
}  // namespace korvel

// Damaged chunks: every truncation of a valid chunk, junk after a chunk's end and random
// bytes decode to a fixed picture without reading or writing outside the buffers (the
// sanitizer build checks the reads; the spare pixels check the writes).
#include <gtest/gtest.h>

#include <random>

#include "codec_test_util.h"
#include "support/frame_encoder.h"

namespace korvel {
// Named, not anonymous: the suite is compiled as one unit with the other codec tests.
namespace damage_test {

using test::identityLut;
using test::TestPictures;

constexpr uint16_t kOld = 0x7777;
constexpr uint32_t kWidth = 8, kHeight = 6;

enum class Codec { Raw, Nibble, Run, Lub };

struct Frame {
  std::vector<uint8_t> chunk;
  std::vector<uint16_t> previous;  // display pixels
};

// Frame 2 of the test pattern coded against frame 1.
Frame validFrame(Codec codec) {
  std::vector<uint16_t> before = test::testPattern(kWidth, kHeight, 1);
  std::vector<uint16_t> now = test::testPattern(kWidth, kHeight, 2);
  Frame f;
  switch (codec) {
    case Codec::Raw:
      f.chunk = test::encodeRaw(now);
      break;
    case Codec::Nibble:
      f.chunk = test::encodeNibble(now, before, kWidth, kHeight);
      break;
    case Codec::Run:
      f.chunk = test::encodeRun(now, before, kWidth, kHeight);
      break;
    case Codec::Lub:
      before = test::lubPicture(before);
      f.chunk = test::encodeLub(now, before, kWidth, kHeight);
      break;
  }
  // The identity table: display pixels are the stored bytes read little-endian.
  f.previous.resize(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) f.previous[i] = static_cast<uint16_t>((before[i] >> 8) | (before[i] << 8));
  return f;
}

std::size_t decode(Codec codec, const std::vector<uint8_t>& chunk, TestPictures& pics) {
  switch (codec) {
    case Codec::Raw:
      return convertRawFrame(chunk.data(), chunk.size(), pics.current.data(), pics.width, pics.height,
                             static_cast<int32_t>(pics.width), identityLut());
    case Codec::Nibble:
      return decodeNibbleFrame(chunk.data(), chunk.size(), pics.pictures(), test::refsFor(QEM, pics.width),
                               identityLut());
    case Codec::Run:
      return decodeRunFrame(chunk.data(), chunk.size(), pics.pictures(), test::refsFor(QEM, pics.width),
                            identityLut());
    case Codec::Lub:
      break;
  }
  return decodeLubFrame(chunk.data(), chunk.size(), pics.pictures(), test::refsFor(LUB, pics.width), identityLut());
}

TestPictures startPictures(const std::vector<uint16_t>& previous) {
  TestPictures pics(kWidth, kHeight, kOld, kOld);
  std::copy(previous.begin(), previous.end(), pics.previous.begin());
  return pics;
}

void expectSparePixelsUntouched(const TestPictures& pics) {
  for (std::size_t p = pics.size(); p < pics.current.size(); ++p) ASSERT_EQ(pics.current[p], kOld) << p;
}

const Codec kCodecs[] = {Codec::Raw, Codec::Nibble, Codec::Run, Codec::Lub};

TEST(DamagedChunks, EveryTruncationDecodesAPrefixOfThePictureAndKeepsTheRest) {
  for (Codec codec : kCodecs) {
    const Frame frame = validFrame(codec);
    TestPictures whole = startPictures(frame.previous);
    ASSERT_EQ(decode(codec, frame.chunk, whole), whole.size());
    std::size_t lastWritten = 0;
    for (std::size_t length = 0; length <= frame.chunk.size(); ++length) {
      // A buffer of exactly the truncated length, so that a read past it is caught.
      const std::vector<uint8_t> cut(frame.chunk.begin(), frame.chunk.begin() + length);
      TestPictures pics = startPictures(frame.previous);
      const std::size_t written = decode(codec, cut, pics);
      ASSERT_GE(written, lastWritten) << "length " << length;
      for (std::size_t p = 0; p < pics.size(); ++p) {
        ASSERT_EQ(pics.current[p], p < written ? whole.current[p] : kOld)
            << "codec " << static_cast<int>(codec) << " length " << length << " pixel " << p;
      }
      expectSparePixelsUntouched(pics);
      lastWritten = written;
    }
  }
}

TEST(DamagedChunks, BytesAfterTheChunksEndAreIgnored) {
  for (Codec codec : kCodecs) {
    const Frame frame = validFrame(codec);
    TestPictures plain = startPictures(frame.previous);
    decode(codec, frame.chunk, plain);
    std::vector<uint8_t> padded = frame.chunk;
    for (int i = 0; i < 40; ++i) padded.push_back(static_cast<uint8_t>(0x0F + 17 * i));
    TestPictures junk = startPictures(frame.previous);
    EXPECT_EQ(decode(codec, padded, junk), plain.size());
    EXPECT_EQ(junk.current, plain.current) << static_cast<int>(codec);
  }
}

TEST(DamagedChunks, RandomBytesDecodeTheSameWayEveryTime) {
  std::mt19937 random(20240607);
  const uint32_t sizes[][2] = {{8, 6}, {1, 1}, {1, 7}, {3, 1}, {2, 3}, {0, 4}};
  for (const auto& size : sizes) {
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> chunk(random() % 120);
      for (uint8_t& b : chunk) b = static_cast<uint8_t>(random());
      if (chunk.size() >= 4 && round % 2 == 0) chunk[0] = 0;  // a run count that fits now and then
      for (Codec codec : kCodecs) {
        TestPictures a(size[0], size[1], kOld, 0x1234);
        TestPictures b(size[0], size[1], kOld, 0x1234);
        const std::size_t writtenA = decode(codec, chunk, a);
        ASSERT_EQ(decode(codec, chunk, b), writtenA);
        ASSERT_LE(writtenA, a.size());
        ASSERT_EQ(a.current, b.current);
        expectSparePixelsUntouched(a);
      }
    }
  }
}

}  // namespace damage_test
}  // namespace korvel

// Short chunks of each codec and the pixels they decode to. The current picture starts
// as 0x7777 everywhere (the picture from two frames back), pixel p of the previous
// picture is 0x2000 + p, and the identity pixel table makes literals readable.
#include <gtest/gtest.h>

#include "codec_test_util.h"

namespace korvel {
namespace {

using test::identityLut;
using test::refsFor;
using test::TestPictures;

// Runs hand-made chunks through the three frame decoders and compares the reported pixel count and
// the picture with a table. Each row gets fresh pictures, goes through one dispatcher to the
// decoder its codec names, and is then checked for its first pixels and for writes beyond the
// picture. Two separate tests cover raw frames and the surface copies, where the rows of the
// target lie further apart than the picture is wide.
enum class Codec { Nibble, Run, Lub };

// Marks pixels the decoder left alone. It cannot be mistaken for a copied one: the largest picture
// here has 15360 pixels, so previous values end at 0x5BFF.
constexpr uint16_t kOld = 0x7777;

struct ChunkCase {
  // Also becomes the test's name once everything but letters and digits is dropped, so names must
  // still differ after that.
  const char* name;
  Codec codec;
  uint32_t width, height;
  std::vector<uint8_t> chunk;
  std::size_t written;            // what the decoder reports
  // May be shorter than the picture; a closing kOld shows that decoding stopped there.
  std::vector<uint16_t> picture;  // the first pixels afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChunkCase; failures then show the name instead of a dump of the fields.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

// 0x2000 + p of the previous picture.
uint16_t prev(uint32_t p) { return static_cast<uint16_t>(0x2000 + p); }

// Run chunks hold a big-endian N, N opcodes, then little-endian literals. In the first row N is 2:
// 0x00 takes the literal 0x1234 and 0xF3 repeats it four times, making 5 pixels. Nibble chunks
// have one code per pixel after four leading bytes: 0x0F, 0x80 means literal, left pixel, one row
// down, literal. In Lub the last pixel of a literal run carries 0x0100, which is cleared on
// output: 0x0102 is stored as 0x0002.
const ChunkCase kCases[] = {
    {"run: 0xF3 repeats the pixel left of the output four times", Codec::Run, 128, 120,
     {0, 0, 0, 2, 0x00, 0xF3, 0x34, 0x12}, 5, {0x1234, 0x1234, 0x1234, 0x1234, 0x1234, kOld}},
    {"run: 0x0F takes sixteen literals", Codec::Run, 128, 120,
     {0, 0, 0, 1, 0x0F, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0,
      15, 0, 16, 0, 17, 0},
     16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, kOld}},
    {"run: copy from the previous picture one row down", Codec::Run, 4, 3, {0, 0, 0, 1, 0x81}, 2,
     {prev(4), prev(5), kOld}},
    {"run: N with the top bit set decodes nothing", Codec::Run, 4, 3, {0x80, 0, 0, 1, 0x00, 0x11, 0x11}, 0,
     {kOld, kOld}},
    {"run: N of zero decodes nothing", Codec::Run, 4, 3, {0, 0, 0, 0, 0x00, 0x11, 0x11}, 0, {kOld}},
    {"run: an opcode past the picture's end stops there", Codec::Run, 2, 2, {0, 0, 0, 2, 0x50, 0x5F}, 4,
     {prev(0), prev(1), prev(2), prev(3), kOld}},
    {"run: literals missing from the chunk end the picture", Codec::Run, 4, 3, {0, 0, 0, 2, 0x51, 0x03, 9, 0},
     3, {prev(0), prev(1), 9, kOld}},
    {"run: N beyond the chunk leaves no literals", Codec::Run, 4, 3, {0, 0, 0, 9, 0x50, 0x00, 9, 0}, 1,
     {prev(0), kOld}},
    {"nibble: literals and copies, high nibble first", Codec::Nibble, 2, 2,
     {0, 0, 0, 0, 0x0F, 0x80, 0x11, 0x22, 0x33, 0x44}, 4, {0x2211, 0x2211, 0 /* below the picture */, 0x4433}},
    {"nibble: an odd pixel count leaves the last pixel", Codec::Nibble, 3, 3,
     {0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55}, 8,
     {prev(0), prev(1), prev(2), prev(3), prev(4), prev(5), prev(6), prev(7), kOld}},
    {"nibble: a chunk cut inside the codes has no literals", Codec::Nibble, 4, 2, {0, 0, 0, 0, 0x50, 0x05}, 1,
     {prev(0), kOld}},
    {"lub: 0xE0 writes nothing", Codec::Lub, 128, 120, {0xE0, 0x66}, 0, {kOld}},
    {"lub: 0x6E copies the previous picture's first pixel and ends", Codec::Lub, 128, 120, {0x6E, 0x66}, 1,
     {prev(0), kOld}},
    {"lub: a literal run of one pixel", Codec::Lub, 128, 120, {0xD0, 0x34, 0x13, 0x5E}, 2,
     {0x1234, 0x1234, kOld}},
    {"lub: a run after the low nibble, end mark cleared", Codec::Lub, 8, 2, {0x6D, 0x01, 0x00, 0x02, 0x01, 0xE0},
     3, {prev(0), 0x0001, 0x0002, kOld}},
    {"lub: no end code stops at the chunk's end", Codec::Lub, 8, 2, {0x67, 0x86}, 4,
     {prev(0), prev(2), prev(4), prev(3), kOld}},
    {"lub: a run cut by the chunk's end keeps what it has", Codec::Lub, 8, 2, {0xD0, 0x05, 0x00, 0x06}, 1,
     {0x0005, kOld}},
    {"lub: codes past the picture's end are ignored", Codec::Lub, 2, 1, {0x66, 0x66, 0x66}, 2, {prev(0), prev(1)}},
};

std::size_t decode(Codec codec, const uint8_t* chunk, std::size_t length, TestPictures& pics) {
  switch (codec) {
    case Codec::Nibble:
      return decodeNibbleFrame(chunk, length, pics.pictures(), refsFor(QEM, pics.width), identityLut());
    case Codec::Run:
      return decodeRunFrame(chunk, length, pics.pictures(), refsFor(QEM, pics.width), identityLut());
    case Codec::Lub:
      // Lub is decoded after the switch, so that every path through the function returns a value.
      break;
  }
  return decodeLubFrame(chunk, length, pics.pictures(), refsFor(LUB, pics.width), identityLut());
}

TestPictures startPictures(uint32_t width, uint32_t height) {
  TestPictures pics(width, height, kOld);
  // Each previous pixel gets its own value, so a copy from a wrong offset shows up as a wrong
  // number and tells where it came from.
  for (uint32_t p = 0; p < pics.size(); ++p) pics.previous[p] = prev(p);
  return pics;
}

class ChunkCaseTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkCaseTest, DecodesTheExpectedPixels) {
  const ChunkCase& c = GetParam();
  TestPictures pics = startPictures(c.width, c.height);
  // The chunk in a buffer of its exact size, so that a read past it is caught.
  const std::vector<uint8_t> chunk = c.chunk;
  // The count matters apart from the pixels: a chunk cut short must report only what was decoded,
  // such as 3 when two copies are followed by a single available literal.
  EXPECT_EQ(decode(c.codec, chunk.data(), chunk.size(), pics), c.written);
  for (std::size_t p = 0; p < c.picture.size(); ++p) EXPECT_EQ(pics.current[p], c.picture[p]) << "pixel " << p;
  // Nothing past the picture is written.
  for (std::size_t p = pics.size(); p < pics.current.size(); ++p) ASSERT_EQ(pics.current[p], kOld);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ChunkCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChunkCase>& info) {
                           std::string name;
                           for (const char* s = info.param.name; *s; ++s) {
                             // GoogleTest does not accept spaces or punctuation in parameter
                             // names, so "lub: 0xE0 writes nothing" becomes
                             // "lub0xE0writesnothing". The cast is needed because isalnum is
                             // undefined for negative char values.
                             if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                           }
                           return name;
                         });

TEST(RawFrame, ConvertsRowsAtThePitchAndTheWholePixelsOfAShortChunk) {
  // 3 x 2 picture into rows 4 pixels apart; the chunk ends inside the fifth pixel.
  const std::vector<uint8_t> chunk = {1, 0, 2, 0, 3, 0, 4, 0, 5};
  std::vector<uint16_t> target(8, kOld);
  // Nine bytes hold four whole pixels. The fourth starts the second row at index 4, leaving the
  // gap at index 3 untouched, and the odd byte is dropped.
  EXPECT_EQ(convertRawFrame(chunk.data(), chunk.size(), target.data(), 3, 2, 4, identityLut()), 4u);
  const std::vector<uint16_t> expected = {1, 2, 3, kOld, 4, kOld, kOld, kOld};
  EXPECT_EQ(target, expected);
  // A pitch narrower than a row converts nothing rather than overlapping rows.
  EXPECT_EQ(convertRawFrame(chunk.data(), chunk.size(), target.data(), 3, 2, 2, identityLut()), 0u);
}

TEST(RawFrame, CopyFrameToSurfaceKeepsThePitchGap) {
  const std::vector<uint16_t> source = {1, 2, 3, 4, 5, 6};
  std::vector<uint16_t> target(8, kOld);
  // With a pitch of 4 and a width of 3, indices 3 and 7 lie between rows and must keep their old
  // value.
  copyFrameToSurface(source.data(), target.data(), 3, 2, 4);
  const std::vector<uint16_t> expected = {1, 2, 3, kOld, 4, 5, 6, kOld};
  EXPECT_EQ(target, expected);
  // The counts lie on both sides of four and include zero, which must write nothing. Each one gets
  // a fresh target, so with 5 the pixels 5 to 7 must still be 0x7777.
  for (std::size_t count : {0u, 1u, 3u, 4u, 5u, 7u}) {
    std::vector<uint16_t> out(8, kOld);
    copyPixels(out.data(), expected.data(), count);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], i < count ? expected[i] : kOld) << count;
  }
}

}  // namespace
}  // namespace korvel

// Each copy code copies the pixel its row of the code tables names, through every codec
// that uses it.
#include <gtest/gtest.h>

#include "codec_test_util.h"

namespace korvel {
// Named, not anonymous: the suite is compiled as one unit with the other codec tests.
namespace refs_test {

using test::appendLiteral;
using test::identityLut;
using test::refsFor;
using test::TestPictures;

// An offset in columns and rows from the pixel being decoded; current selects the picture being
// built instead of the previous one.
struct Named {
  int dx, dy;
  bool current;
};

// The code tables as the codecs' users know them.
const Named kQem[16] = {{0, 0, false},  {-1, -1, false}, {0, -1, false}, {1, -1, false},
                        {-1, 0, false}, {0, 0, false},   {1, 0, false},  {-1, 1, false},
                        {0, 1, false},  {1, 1, false},   {0, -2, true},  {-1, -1, true},
                        {0, -1, true},  {1, -1, true},   {-2, 0, true},  {-1, 0, true}};
// Rows 13 to 15 hold the same placeholder-like entry, but only 13 and 14 are skipped by the LUB
// test; code 15 is checked as a copy of the same position in the previous picture.
const Named kLub[16] = {{0, -2, true}, {-1, -1, true}, {0, -1, true}, {1, -1, true},
                        {-2, 0, true}, {-1, 0, true},  {0, 0, false}, {1, 0, false},
                        {2, 0, false}, {-1, 1, false}, {0, 1, false}, {1, 1, false},
                        {0, 2, false}, {0, 0, false},  {0, 0, false}, {0, 0, false}};

constexpr uint32_t kWidth = 8, kHeight = 6;
// Pixel 28 is far enough inside that every table offset stays in the picture: two rows up is 12
// and two rows down is 44, of 48 pixels. It is also even, which puts it in the high nibble of its
// byte.
constexpr uint32_t kTarget = 3 * kWidth + 4;  // row 3, column 4

// The two value ranges, 0x2000 up and 0x4000 up, never meet in 48 pixels, so a wrong value tells
// both which picture and which pixel was read.
uint16_t previousValue(uint32_t p) { return static_cast<uint16_t>(0x2000 + p); }
// Bit 8 clear: no LUB end mark.
uint16_t literalValue(uint32_t p) { return static_cast<uint16_t>(0x4000 + p); }

// Pictures where pixel p of the previous picture is 0x2000 + p.
TestPictures pictures() {
  TestPictures pics(kWidth, kHeight);
  for (uint32_t p = 0; p < pics.size(); ++p) pics.previous[p] = previousValue(p);
  return pics;
}

uint16_t expected(const Named& n, uint32_t at) {
  // Negative offsets wrap in unsigned arithmetic and still come out right: (-1, -1) from 28 gives
  // 28 - 1 - 8 = 19. A source in the current picture must lie before the target, where literals
  // have already been written.
  const uint32_t p = at + n.dx + n.dy * static_cast<int>(kWidth);
  return n.current ? literalValue(p) : previousValue(p);
}

TEST(CopyCodes, NibbleCodecCopiesTheNamedPixel) {
  // Code 0 takes a literal in this codec, so the copy codes start at 1.
  for (unsigned k = 1; k < 16; ++k) {
    TestPictures pics = pictures();
    // Four leading bytes come before the codes, then one byte per pixel pair, then all literals
    // together.
    std::vector<uint8_t> chunk(4, 0);
    std::vector<uint8_t> literals;
    for (uint32_t pair = 0; pair < pics.size() / 2; ++pair) {
      unsigned byte = 0;
      // The first pixel of a pair ends up in the high nibble: k = 5 at pixel 28 gives 0x50.
      for (uint32_t p = 2 * pair; p < 2 * pair + 2; ++p) {
        if (p == kTarget) {
          byte = (byte << 4) | k;
        } else {
          byte <<= 4;
          appendLiteral(literals, literalValue(p));
        }
      }
      chunk.push_back(static_cast<uint8_t>(byte));
    }
    chunk.insert(chunk.end(), literals.begin(), literals.end());
    decodeNibbleFrame(chunk.data(), chunk.size(), pics.pictures(), refsFor(QEM, kWidth), identityLut());
    EXPECT_EQ(pics.current[kTarget], expected(kQem[k], kTarget)) << "code " << k;
    // The copy must not consume a literal, or every later pixel would be shifted by one.
    EXPECT_EQ(pics.current[kTarget + 1], literalValue(kTarget + 1));
  }
}

TEST(CopyCodes, RunCodecCopiesTheNamedPixel) {
  for (unsigned k = 1; k < 16; ++k) {
    TestPictures pics = pictures();
    std::vector<uint16_t> literals;
    for (uint32_t p = 0; p < kTarget; ++p) literals.push_back(literalValue(p));
    // The high nibble is the code and the low nibble the run length less one: 16 + 12 literals
    // fill pixels 0 to 27, then one copy lands on pixel 28.
    const std::vector<uint8_t> ops = {0x0F, 0x0B, static_cast<uint8_t>(k << 4)};
    const std::vector<uint8_t> chunk = test::runChunk(ops, literals);
    EXPECT_EQ(decodeRunFrame(chunk.data(), chunk.size(), pics.pictures(), refsFor(QEM, kWidth), identityLut()),
              kTarget + 1);
    EXPECT_EQ(pics.current[kTarget], expected(kQem[k], kTarget)) << "code " << k;
  }
}

TEST(CopyCodes, LubCodecCopiesTheNamedPixel) {
  for (unsigned k = 0; k < 16; ++k) {
    // Code 13 starts a literal run and 14 ends the picture, so neither names a pixel.
    if (k == 13 || k == 14) continue;
    TestPictures pics = pictures();
    std::vector<uint8_t> chunk = {0xD0};
    // Bit 8 on the last literal ends the run. Code 5 then copies pixel 27 and expects it without
    // that bit, so the mark must not reach the decoded picture.
    for (uint32_t p = 0; p < kTarget; ++p) appendLiteral(chunk, literalValue(p) | (p + 1 == kTarget ? 0x100 : 0));
    chunk.push_back(static_cast<uint8_t>((k << 4) | 14));
    EXPECT_EQ(decodeLubFrame(chunk.data(), chunk.size(), pics.pictures(), refsFor(LUB, kWidth), identityLut()),
              kTarget + 1);
    EXPECT_EQ(pics.current[kTarget], expected(kLub[k], kTarget)) << "code " << k;
  }
}

// Positions are linear; a position outside the picture yields black.
struct EdgeCase {
  const char* name;
  uint32_t at;
  unsigned code;
  int source;  // pixel of the previous picture, or -1 for black
};

// With 8 columns, 3 - 8 = -5 and 45 + 8 = 53 fall outside pixels 0 to 47 and give black, while 8 -
// 1 = 7 is a valid pixel at the end of the row above.
const EdgeCase kEdges[] = {
    {"above the first row", 3, 2, -1},
    {"before the first pixel", 0, 4, -1},
    {"below the last row", kWidth * kHeight - 3, 8, -1},
    {"past the last pixel", kWidth * kHeight - 1, 6, -1},
    {"left of a row wraps to the row above", kWidth, 4, kWidth - 1},
    {"right of a row wraps to the row below", kWidth - 1, 6, kWidth},
    {"last pixel of the picture", kWidth * kHeight - 2, 6, kWidth * kHeight - 1},
};

TEST(CopyCodes, EdgesOfThePicture) {
  for (const EdgeCase& c : kEdges) {
    TestPictures pics = pictures();
    // A read past the last pixel would then return 0x5555 instead of passing for black.
    for (uint32_t p = pics.size(); p < pics.previous.size(); ++p) pics.previous[p] = 0x5555;  // spare pixels
    std::vector<uint16_t> literals(c.at, 7);
    std::vector<uint8_t> ops;
    // Literal runs hold at most 16 pixels: 46 becomes 16 + 16 + 14, written as 0x0F, 0x0F, 0x0D. A
    // target at 0 needs no run.
    for (uint32_t left = c.at; left > 0; left -= std::min<uint32_t>(left, 16)) {
      ops.push_back(static_cast<uint8_t>(std::min<uint32_t>(left, 16) - 1));
    }
    ops.push_back(static_cast<uint8_t>(c.code << 4));
    const std::vector<uint8_t> chunk = test::runChunk(ops, literals);
    decodeRunFrame(chunk.data(), chunk.size(), pics.pictures(), refsFor(QEM, kWidth), identityLut());
    EXPECT_EQ(pics.current[c.at], c.source < 0 ? 0 : previousValue(c.source)) << c.name;
  }
}

TEST(CopyCodes, OffsetsFollowTheWidth) {
  // Each offset is dx + dy * width, so QEM code 12, one row up, gives -128 and LUB code 12, two
  // rows down, gives 256.
  const RefOffsetTable qem = refsFor(QEM, 128);
  EXPECT_EQ(qem.offset[12], -128);
  EXPECT_EQ(qem.offset[15], -1);
  EXPECT_EQ(qem.offset[8], 128);
  EXPECT_EQ(qem.offset[0], 0);
  EXPECT_EQ(qem.current[12], 1);
  EXPECT_EQ(qem.current[8], 0);
  const RefOffsetTable lub = refsFor(LUB, 128);
  EXPECT_EQ(lub.offset[12], 256);
  EXPECT_EQ(lub.current[12], 0);
  EXPECT_EQ(lub.offset[0], -256);
  EXPECT_EQ(lub.current[0], 1);
}

}  // namespace refs_test
}  // namespace korvel

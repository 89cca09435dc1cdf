// Conversion of stored 16-bit and 4-bit ADPCM audio into 16-bit little-endian stereo.
#include <gtest/gtest.h>

#include <vector>

#include "sound/audio_convert.h"

namespace korvel {
namespace {

SoundParts onePart(std::vector<uint8_t>& out) { return SoundParts{out.data(), uint32_t(out.size()), nullptr, 0}; }

// The same output cut into two parts at every possible byte.
void expectSameAcrossSplits(const std::vector<uint8_t>& whole,
                            void (*convert)(std::vector<uint8_t>& a, std::vector<uint8_t>& b)) {
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    std::vector<uint8_t> a(cut, 0xAA), b(whole.size() - cut, 0xAA);
    convert(a, b);
    std::vector<uint8_t> joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    ASSERT_EQ(joined, whole) << "split at byte " << cut;
  }
}

struct NibbleCase {
  int16_t predictor, stepIndex;
  uint8_t nibble;
  int16_t sample, nextIndex;
};

TEST(AdpcmNibble, DecodesStepAndIndex) {
  const NibbleCase cases[] = {
      {0, 0, 0x7, 30, 8},      // 16 * 15 >> 3
      {0, 0, 0xF, -30, 8},     // -240 >> 3
      {0, 0, 0x8, -2, 0},      // -16 >> 3; index limited at 0
      {0, 1, 0x0, 2, 0},       // 17 >> 3
      {0, 1, 0x8, -3, 0},      // -17 >> 3 rounds toward minus infinity
      {0, 68, 0x7, 19546, 68}, // 10425 * 15 >> 3; index limited at 68
      {32760, 10, 0x7, static_cast<int16_t>(32760 + 41 * 15 / 8 - 65536), 18},  // wraps, no saturation
      {-32768, 0, 0x8, 32766, 0},  // wraps downwards
  };
  for (const NibbleCase& c : cases) {
    AdpcmChannel ch{c.predictor, c.stepIndex};
    EXPECT_EQ(decodeAdpcmNibble(ch, c.nibble), c.sample) << "nibble " << int(c.nibble) << " index " << c.stepIndex;
    EXPECT_EQ(ch.predictor, c.sample);
    EXPECT_EQ(ch.stepIndex, c.nextIndex);
  }
}

TEST(AdpcmNibble, StepTableBelongsToTheFormat) {
  EXPECT_EQ(kAdpcmStepSizes[0], 16);
  EXPECT_EQ(kAdpcmStepSizes[42], 875);
  EXPECT_EQ(kAdpcmStepSizes[50], 1877);
  EXPECT_EQ(kAdpcmStepSizes[55], 3023);
  EXPECT_EQ(kAdpcmStepSizes[68], 10425);
  for (int i = 1; i < kAdpcmSteps; ++i) EXPECT_LT(kAdpcmStepSizes[i - 1], kAdpcmStepSizes[i]);
}

TEST(ConvertPcm16, SwapsBytesAndDoublesMono) {
  struct Case {
    uint32_t channels;
    std::vector<uint8_t> in, out;
  } cases[] = {
      {1, {0x12, 0x34}, {0x34, 0x12, 0x34, 0x12}},
      {2, {0x12, 0x34, 0x56, 0x78}, {0x34, 0x12, 0x78, 0x56}},
      {1, {0x12, 0x34, 0xAB, 0xCD}, {0x34, 0x12, 0x34, 0x12, 0xCD, 0xAB, 0xCD, 0xAB}},
      // An odd last byte has no partner: the missing byte reads as 0.
      {2, {0x12, 0x34, 0x56}, {0x34, 0x12, 0x00}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.out.size(), 0xAA);
    convertPcm16(c.in.data(), uint32_t(c.in.size()), c.channels, onePart(out));
    EXPECT_EQ(out, c.out) << c.channels << " channel(s)";
  }
}

const std::vector<uint8_t> kPcmInput = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
const std::vector<uint8_t> kAdpcmInput = {0x7F, 0x08, 0x31, 0xC4, 0x77, 0x70, 0x9A, 0x25};

TEST(ConvertPcm16, FillsPartOneThenPartTwoMidSample) {
  for (uint32_t channels : {1u, 2u}) {
    std::vector<uint8_t> whole(kPcmInput.size() * (channels == 1 ? 2 : 1));
    convertPcm16(kPcmInput.data(), uint32_t(kPcmInput.size()), channels, onePart(whole));
    static uint32_t ch;
    ch = channels;
    expectSameAcrossSplits(whole, [](std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
      convertPcm16(kPcmInput.data(), uint32_t(kPcmInput.size()), ch,
                   SoundParts{a.data(), uint32_t(a.size()), b.data(), uint32_t(b.size())});
    });
  }
}

TEST(DecodeAdpcm4, StereoAndMonoUnitOrder) {
  // Stereo: left from byte 0 high, right from byte 1 high, left low, right low.
  std::vector<uint8_t> in = {0x7F, 0x08};
  std::vector<uint8_t> out(8);
  AdpcmState st;
  decodeAdpcm4(in.data(), 2, 2, st, onePart(out));
  AdpcmChannel l, r;
  int16_t s0 = decodeAdpcmNibble(l, 0x7), s1 = decodeAdpcmNibble(r, 0x0);
  int16_t s2 = decodeAdpcmNibble(l, 0xF), s3 = decodeAdpcmNibble(r, 0x8);
  std::vector<uint8_t> expect;
  for (int16_t s : {s0, s1, s2, s3}) {
    expect.push_back(uint8_t(uint16_t(s) & 0xFF));
    expect.push_back(uint8_t(uint16_t(s) >> 8));
  }
  EXPECT_EQ(out, expect);
  EXPECT_EQ(st.left.predictor, l.predictor);
  EXPECT_EQ(st.right.stepIndex, r.stepIndex);

  // Mono: one byte gives the high sample on both channels, then the low one.
  AdpcmState mono;
  std::vector<uint8_t> monoOut(8);
  uint8_t b = 0x7F;
  decodeAdpcm4(&b, 1, 1, mono, onePart(monoOut));
  EXPECT_EQ(monoOut, (std::vector<uint8_t>{30, 0, 30, 0, uint8_t(uint16_t(s2) & 0xFF), uint8_t(uint16_t(s2) >> 8),
                                           uint8_t(uint16_t(s2) & 0xFF), uint8_t(uint16_t(s2) >> 8)}));
  EXPECT_EQ(mono.right.predictor, 0);  // mono uses the left state only
}

TEST(DecodeAdpcm4, UnitsCutByThePartBoundaryLoseNothing) {
  for (uint32_t channels : {1u, 2u}) {
    std::vector<uint8_t> whole(kAdpcmInput.size() * (channels == 1 ? 8 : 4));
    AdpcmState st;
    decodeAdpcm4(kAdpcmInput.data(), uint32_t(kAdpcmInput.size()), channels, st, onePart(whole));
    static uint32_t ch;
    ch = channels;
    expectSameAcrossSplits(whole, [](std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
      AdpcmState fresh;
      decodeAdpcm4(kAdpcmInput.data(), uint32_t(kAdpcmInput.size()), ch, fresh,
                   SoundParts{a.data(), uint32_t(a.size()), b.data(), uint32_t(b.size())});
    });
  }
}

TEST(DecodeAdpcm4, StereoOddByteCountStopsInsideTheLastUnit) {
  // Three stored bytes of stereo: 12 output bytes, one whole unit and half of the next.
  // The half unit holds the left high nibble of byte 2 and, for the missing right byte,
  // the right channel's last sample; the right state is left alone.
  std::vector<uint8_t> in = {0x7F, 0x08, 0x31};
  std::vector<uint8_t> out(12, 0xAA);
  AdpcmState st;
  decodeAdpcm4(in.data(), 3, 2, st, onePart(out));
  AdpcmState ref;
  std::vector<uint8_t> first(8);
  decodeAdpcm4(in.data(), 2, 2, ref, onePart(first));
  AdpcmChannel rightBefore = ref.right;
  int16_t left = decodeAdpcmNibble(ref.left, 0x3);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
  EXPECT_EQ(out[8], uint8_t(uint16_t(left) & 0xFF));
  EXPECT_EQ(out[9], uint8_t(uint16_t(left) >> 8));
  EXPECT_EQ(out[10], uint8_t(uint16_t(rightBefore.predictor) & 0xFF));
  EXPECT_EQ(out[11], uint8_t(uint16_t(rightBefore.predictor) >> 8));
  EXPECT_EQ(st.left.stepIndex, ref.left.stepIndex);
  EXPECT_EQ(st.right.predictor, rightBefore.predictor);
  EXPECT_EQ(st.right.stepIndex, rightBefore.stepIndex);
}

TEST(OutBytesPerInByte, ByFormat) {
  struct { uint32_t code, channels, expect; } cases[] = {
      {2, 2, 1}, {2, 1, 2}, {3, 2, 4}, {3, 1, 8}, {1, 1, 0}, {0, 0, 0}, {2, 3, 0}, {3, 0, 0}};
  for (auto c : cases) EXPECT_EQ(outBytesPerInByteFor(c.code, c.channels), c.expect) << c.code << "/" << c.channels;
}

}  // namespace
}  // namespace korvel

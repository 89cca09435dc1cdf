// Every form of the raw picture conversion against one table load per pixel: random
// pictures in both layouts, row lengths around the vector sizes, pitches wider than
// the picture, chunks that end inside a row, and a table not built for a layout.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec/codec_test_util.h"
#include "codec/frame_codecs.h"
#include "codec/raw_kernels.h"

namespace korvel {
namespace {

// The generator is passed by reference and advances, so successive calls give different bytes
// while a fixed seed repeats the same sequence on every run.
std::vector<uint8_t> randomBytes(std::size_t n, std::mt19937& random) {
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TEST(RawForms, EveryRowFormMatchesTheTable) {
  std::mt19937 random(3);
  for (const RawRowForm& form : rawRowForms()) {
    for (int rgb555 = 0; rgb555 <= 1; ++rgb555) {
      for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 128u, 1001u}) {
        const std::vector<uint8_t> in = randomBytes(2 * count, random);
        // The extra element keeps 0xA5A5 in both vectors, so a form that writes one pixel past
        // count fails the comparison. With count 0 that guard is all there is to compare.
        std::vector<uint16_t> got(count + 1, 0xA5A5), want(count + 1, 0xA5A5);
        form.convert(in.data(), got.data(), count, rgb555);
        for (std::size_t i = 0; i < count; ++i) want[i] = test::layoutLut(rgb555).entries[storedPixelIndex(&in[2 * i])];
        EXPECT_EQ(got, want) << form.name << " rgb555 " << rgb555 << " count " << count;
      }
    }
  }
}

TEST(RawForms, EveryRowFormConvertsEveryStoredPixel) {
  std::vector<uint8_t> in(2 * 65536);
  for (std::size_t v = 0; v < 65536; ++v) {
    // Stored pixels are high byte first: v = 0x1234 becomes the bytes 0x12, 0x34.
    in[2 * v] = static_cast<uint8_t>(v >> 8);
    in[2 * v + 1] = static_cast<uint8_t>(v);
  }
  for (const RawRowForm& form : rawRowForms()) {
    for (int rgb555 = 0; rgb555 <= 1; ++rgb555) {
      std::vector<uint16_t> got(65536);
      form.convert(in.data(), got.data(), got.size(), rgb555);
      const PixelLut& lut = test::layoutLut(rgb555);
      std::size_t wrong = 0, first = 0;
      for (std::size_t v = 0; v < 65536; ++v) {
        // The increment runs only on a mismatch, so wrong counts them all while first keeps the
        // lowest failing value. One summary replaces up to 65536 failure lines.
        if (got[v] != lut.entries[storedPixelIndex(&in[2 * v])] && wrong++ == 0) first = v;
      }
      EXPECT_EQ(wrong, 0u) << form.name << " rgb555 " << rgb555 << ", first at stored pixel " << first;
    }
  }
}

struct FrameCase {
  uint32_t width, height;
  int32_t pitch;
  std::size_t cut;  // bytes left off the chunk's end
};

TEST(RawForms, WholePicturesMatchTheTableForm) {
  // The last case leaves 102 - 35 = 67 bytes: one full row of 34, then 16 pixels and half of
  // another. The pictures must agree on what happens to that odd byte and to the rows never
  // reached.
  const FrameCase cases[] = {{128, 120, 128, 0}, {128, 120, 160, 0}, {33, 7, 40, 0},
                             {33, 7, 33, 5},     {1, 9, 3, 0},        {17, 3, 17, 2 * 17 + 1}};
  std::mt19937 random(5);
  for (const FrameCase& c : cases) {
    const std::vector<uint8_t> chunk = randomBytes(2 * std::size_t{c.width} * c.height - c.cut, random);
    // The pitch counts pixels, not bytes. Row padding and the 8 spare elements at the end keep
    // their fill, so writes outside the picture show up too.
    const std::size_t size = static_cast<std::size_t>(c.pitch) * c.height + 8;
    for (const PixelLut* lut : {&test::layoutLut(0), &test::layoutLut(1), &test::identityLut()}) {
      std::vector<uint16_t> got(size, 0xA5A5), want(size, 0xA5A5);
      EXPECT_EQ(convertRawFrame(chunk.data(), chunk.size(), got.data(), c.width, c.height, c.pitch, *lut),
                convertRawFrameByTable(chunk.data(), chunk.size(), want.data(), c.width, c.height, c.pitch, *lut));
      EXPECT_EQ(got, want) << c.width << " x " << c.height << " pitch " << c.pitch << " layout " << lut->layout;
    }
  }
}

}  // namespace
}  // namespace korvel

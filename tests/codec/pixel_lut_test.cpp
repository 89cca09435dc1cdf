#include <gtest/gtest.h>

#include <set>

#include "codec/pixel_blocks.h"
#include "codec/pixel_lut.h"

namespace korvel {
// Named, not anonymous: the suite is compiled as one unit with the other codec tests.
namespace lut_test {

struct LutCase {
  uint32_t index;
  uint16_t rgb565, rgb555;
};

const LutCase kCases[] = {
    {0x0000, 0x0000, 0x0000},
    {0xFFFF, 0xFFFF, 0x7FFF},
    {0x0100, 0x0020, 0x0000},  // only the sixth green bit
    {0x0001, 0x2000, 0x1000},  // lowest red bit
    {0x0080, 0x0400, 0x0200},  // stored bit 15: top green bit
    {0xC007, 0xF800, 0x7C00},  // stored bits 10-6: red
    {0x3E00, 0x001F, 0x001F},  // stored bits 5-1: blue
    {0x00F8, 0x07C0, 0x03E0},  // stored bits 15-11: upper green
};

TEST(PixelLut, ExamplesInBothLayouts) {
  static PixelLut lut565, lut555;
  buildPixelLut(lut565, 0);
  buildPixelLut(lut555, 1);
  for (const LutCase& c : kCases) {
    EXPECT_EQ(lut565.entries[c.index], c.rgb565) << std::hex << c.index;
    EXPECT_EQ(lut555.entries[c.index], c.rgb555) << std::hex << c.index;
  }
}

TEST(PixelLut, FiveSixFiveIsOneToOneAndFiveFiveFiveDropsOnlyTheSixthGreenBit) {
  static PixelLut lut565, lut555;
  buildPixelLut(lut565, 0);
  buildPixelLut(lut555, 1);
  std::set<uint16_t> seen;
  for (uint32_t i = 0; i < 65536; ++i) {
    seen.insert(lut565.entries[i]);
    EXPECT_EQ(lut555.entries[i] & 0x8000, 0) << i;
    // The same pixel with the sixth green bit flipped looks the same in 5-5-5.
    EXPECT_EQ(lut555.entries[i], lut555.entries[i ^ 0x100]) << i;
  }
  EXPECT_EQ(seen.size(), 65536u);
}

// The byte tables the block forms convert single pixels with give the table's entry for
// every stored pixel whose sixth green bit is clear, in both layouts.
TEST(PixelLut, ByteTablesMatchTheTable) {
  static PixelLut luts[2];
  buildPixelLut(luts[0], 0);
  buildPixelLut(luts[1], 1);
  const ByteConversion* tables[2] = {&byteConversion<0>(), &byteConversion<1>()};
  for (int layout = 0; layout <= 1; ++layout) {
    for (uint32_t i = 0; i < 65536; ++i) {
      const uint32_t cleared = i & ~0x100u;
      const uint16_t bytes = tables[layout]->first[i & 0xFF] | tables[layout]->second[i >> 8];
      ASSERT_EQ(bytes, luts[layout].entries[cleared]) << "layout " << layout << " index " << i;
    }
  }
}

}  // namespace lut_test
}  // namespace korvel

// Every wider form of the row scalers against the plain one, pixel for pixel, over random
// rows: each zoom, both layouts, every row length up to three periods of the forms'
// vectors (so every way a row can end) and some long ones, rows starting at every
// alignment, blocks of several rows (source rows apart, target rows at a pitch that moves
// each row's alignment), and the pixels around the rows that no form may write.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/scaler_kernels.h"

namespace korvel {
namespace {

constexpr int32_t kGuard = 40;  // pixels checked on each side of every target row

// Source pixels a row of count target pixels reads.
int32_t sourceFor(int32_t zoom, int32_t count) {
  const int32_t group = zoom == 3 ? 15 : 5, read = zoom == 2 ? 2 : 4;
  static const int32_t kPartial[3][15] = {{0, 1, 2, 3, 4},
                                          {0, 1, 1, 2, 2},
                                          {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4}};
  return count / group * read + kPartial[zoom - 1][count % group];
}

struct Block {
  int32_t count, skew;
  int32_t rows = 1;
  int32_t sourceGap = 0;   // source pixels between one row's last read pixel and the next row
  int32_t pitchExtra = 0;  // target pitch beyond the row and its guards
};

// A block of target rows, pitch apart, with guard pixels; the source ends right after
// the last pixel the last row reads, so a form that reads further trips AddressSanitizer.
// The first target row starts skew pixels after a 16-byte boundary (the buffer's start
// is on one), so that vector stores meet every alignment.
std::vector<uint16_t> scaleWith(const ScalerForm& form, int32_t zoom, const std::vector<uint16_t>& source,
                                const Block& b, int32_t rgb555) {
  const int32_t pitch = b.count + 2 * kGuard + b.pitchExtra;
  const int32_t sourcePitch = sourceFor(zoom, b.count) + b.sourceGap;
  std::vector<uint16_t> target(static_cast<std::size_t>(pitch) * (zoom * b.rows + 1) + 8, 0xA5A5);
  form.zoom[zoom - 1](source.data(), sourcePitch, target.data() + kGuard + b.skew, pitch, b.count, b.rows, rgb555);
  return target;
}

TEST(ScalerForms, EveryFormMatchesThePlainOneOnRandomRows) {
  const auto forms = scalerForms();
  ASSERT_GE(forms.size(), 1u);
  std::mt19937 random(16);
  std::vector<Block> blocks;
  for (int32_t count = 0; count <= 3 * 240 + 16; ++count) blocks.push_back({count, 0});
  for (int32_t count : {1279, 1280, 1600, 1919}) blocks.push_back({count, 0});
  for (int32_t skew = 1; skew < 16; ++skew)
    for (int32_t count : {16, 17, 100, 159, 160, 161, 319, 320, 479, 480, 481}) blocks.push_back({count, skew});
  for (int32_t count : {7, 16, 17, 160, 161, 320, 479, 480})
    for (int32_t pitchExtra : {0, 1, 3}) blocks.push_back({count, 0, 4, pitchExtra == 0 ? 0 : 5, pitchExtra});
  for (const ScalerForm& form : forms) {
    for (int32_t zoom = 1; zoom <= 3; ++zoom) {
      for (int32_t rgb555 = 0; rgb555 <= 1; ++rgb555) {
        for (const Block& b : blocks) {
          const int32_t read = sourceFor(zoom, b.count);
          std::vector<uint16_t> source(static_cast<std::size_t>((b.rows - 1) * (read + b.sourceGap) + read));
          for (uint16_t& p : source) p = static_cast<uint16_t>(random());
          EXPECT_EQ(scaleWith(form, zoom, source, b, rgb555), scaleWith(forms[0], zoom, source, b, rgb555))
              << form.name << " zoom " << zoom << " rgb555 " << rgb555 << " count " << b.count << " skew " << b.skew
              << " rows " << b.rows << " pitch extra " << b.pitchExtra;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvel

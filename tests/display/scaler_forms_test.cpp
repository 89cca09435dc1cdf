// Every wider form of the row scalers against the plain one, pixel for pixel, over random
// rows: each zoom, both layouts, every row length up to three periods of the forms'
// vectors (so every way a row can end) and some long ones, rows starting at every
// alignment, and the pixels around the row that no form may write.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/scaler_kernels.h"

namespace korvel {
namespace {

constexpr int32_t kGuard = 40;  // pixels checked on each side of every target row

// Target rows count wide, pitch apart, with guard pixels; the source holds exactly the
// pixels the row reads, so a form that reads further trips AddressSanitizer.
// The first target row starts skew pixels after a 16-byte boundary (the buffer's start
// is on one), so that vector stores meet every alignment.
std::vector<uint16_t> scaleWith(const ScalerForm& form, int32_t zoom, const std::vector<uint16_t>& source,
                                int32_t count, int32_t skew, int32_t rgb555) {
  const int32_t pitch = count + 2 * kGuard;
  std::vector<uint16_t> target(static_cast<std::size_t>(pitch) * (zoom + 1) + 8, 0xA5A5);
  uint16_t* row = target.data() + kGuard + skew;
  switch (zoom) {
    case 1: form.row1x(source.data(), row, count, rgb555); break;
    case 2: form.row2x(source.data(), row, count, pitch, rgb555); break;
    default: form.row3x(source.data(), row, count, pitch, rgb555); break;
  }
  return target;
}

// Source pixels a row of count target pixels reads.
int32_t sourceFor(int32_t zoom, int32_t count) {
  const int32_t group = zoom == 3 ? 15 : 5, read = zoom == 2 ? 2 : 4;
  static const int32_t kPartial[3][15] = {{0, 1, 2, 3, 4},
                                          {0, 1, 1, 2, 2},
                                          {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4}};
  return count / group * read + kPartial[zoom - 1][count % group];
}

TEST(ScalerForms, EveryFormMatchesThePlainOneOnRandomRows) {
  const auto forms = scalerForms();
  ASSERT_GE(forms.size(), 1u);
  std::mt19937 random(16);
  struct Row {
    int32_t count, skew;
  };
  std::vector<Row> rows;
  for (int32_t count = 0; count <= 3 * 240 + 16; ++count) rows.push_back({count, 0});
  for (int32_t count : {1279, 1280, 1600, 1919}) rows.push_back({count, 0});
  for (int32_t skew = 1; skew < 16; ++skew)
    for (int32_t count : {16, 17, 100, 159, 160, 161, 319, 320, 479, 480, 481}) rows.push_back({count, skew});
  for (const ScalerForm& form : forms) {
    for (int32_t zoom = 1; zoom <= 3; ++zoom) {
      for (int32_t rgb555 = 0; rgb555 <= 1; ++rgb555) {
        for (const Row& r : rows) {
          std::vector<uint16_t> source(static_cast<std::size_t>(sourceFor(zoom, r.count)));
          for (uint16_t& p : source) p = static_cast<uint16_t>(random());
          EXPECT_EQ(scaleWith(form, zoom, source, r.count, r.skew, rgb555),
                    scaleWith(forms[0], zoom, source, r.count, r.skew, rgb555))
              << form.name << " zoom " << zoom << " rgb555 " << rgb555 << " count " << r.count << " skew " << r.skew;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvel

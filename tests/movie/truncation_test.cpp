// Every prefix of a valid movie either opens and reads its tables or is refused with a
// message; none reads out of bounds or allocates more than the file can justify.
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "movie_fixtures.h"
#include "support/test_files.h"

namespace korvel {
namespace {

class TruncationTest : public ::testing::TestWithParam<ContainerKind> {};

TEST_P(TruncationTest, EveryPrefixOpensOrIsRefused) {
  const std::vector<uint8_t> whole = test::smallMovie(GetParam());
  const std::string path = test::writeTestFile("prefix.mov", whole);
  ASSERT_FALSE(path.empty());
  std::size_t opened = 0;
  // Longest first: each step cuts one more byte off the same file.
  for (std::size_t length = whole.size() + 1; length-- > 0;) {
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
    clearLastError();
    Movie movie;
    const int ok = openMovie(path.c_str(), movie) && readFrameTables(movie);
    if (ok) {
      ++opened;
      EXPECT_EQ(lastError(), nullptr) << length;
      ASSERT_NE(movie.tables.videoSizes, nullptr) << length;
      // No container stores a frame in fewer than two bytes of the file.
      EXPECT_LE(movie.info.frameCount, length / 2 + 1) << length;
    } else {
      ASSERT_NE(lastError(), nullptr) << length;
    }
    if (length == whole.size()) {
      EXPECT_TRUE(ok) << lastError();
    }
    releaseMovie(movie);
  }
  // Cutting the frames away keeps the headers and tables readable.
  EXPECT_GT(opened, 1u);
}

std::string containerName(const ::testing::TestParamInfo<ContainerKind>& info) {
  return info.param == QEM ? "QEM" : info.param == GOR ? "GOR" : "LUB";
}

INSTANTIATE_TEST_SUITE_P(Containers, TruncationTest, ::testing::Values(QEM, GOR, LUB),
                         containerName);

}  // namespace
}  // namespace korvel

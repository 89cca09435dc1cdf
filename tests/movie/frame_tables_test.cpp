// The per-frame size tables of the three containers.
#include <gtest/gtest.h>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "movie_fixtures.h"
#include "support/test_files.h"

namespace korvel {
namespace {

using test::patternFrames;

struct Opened {
  Movie movie;
  ~Opened() { releaseMovie(movie); }
};

void openWithTables(const std::vector<uint8_t>& bytes, Movie& movie) {
  const std::string path = test::writeTestFile("tables.mov", bytes);
  ASSERT_EQ(openMovie(path.c_str(), movie), 1) << lastError();
  ASSERT_EQ(readFrameTables(movie), 1) << lastError();
}

TEST(FrameTablesTest, QemTablesAreTheStoredSizes) {
  // Sizes that need every byte of the big-endian entries.
  std::vector<MovieFrameData> frames = patternFrames(3, 0, 12);
  frames[0].video.resize(0x0102);
  frames[1].video.clear();
  frames[2].video.resize(0x010203);
  frames[0].audioSize = 5;
  frames[1].audioSize = 0;
  frames[2].audioSize = 0x7A0B0C0D;  // larger than the chunk: kept as stored
  Opened o;
  const MovieSpec spec = test::smallQemSpec();
  openWithTables(buildMovie(spec, frames), o.movie);
  const FrameTables& t = o.movie.tables;
  const uint32_t video[] = {0x0102, 0, 0x010203};
  const uint32_t audio[] = {5, 0, 0x7A0B0C0D};
  // The audio clock steps by what the queue plays: at most the chunk.
  const uint32_t clock[] = {5, 0, spec.audioChunkBytes};
  ASSERT_LT(spec.audioChunkBytes, 0x7A0B0C0Du);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t.videoSizes[k], video[k]) << k;
    EXPECT_EQ(t.audioSizes[k], audio[k]) << k;
    EXPECT_EQ(t.audioPlaySizes[k], clock[k]) << k;
  }
}

TEST(FrameTablesTest, GorTablesAreThePictureAndTheAudioChunk) {
  Opened o;
  openWithTables(test::smallMovie(GOR), o.movie);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(o.movie.tables.videoSizes[k], 30720u);
    EXPECT_EQ(o.movie.tables.audioSizes[k], 6u);
    EXPECT_EQ(o.movie.tables.audioPlaySizes[k], 6u);
  }
}

TEST(FrameTablesTest, LubTableIsReadWithTheHeaderAndZeroExtended) {
  // Sizes with the high bit set catch a sign extension; many entries catch an in-place
  // widening that overwrites entries before they are read.
  std::vector<MovieFrameData> frames = patternFrames(300, 1, 10, 0);
  for (std::size_t k = 0; k < frames.size(); ++k) frames[k].video.resize((k * 997 + 1) % 0x10000);
  frames[7].video.resize(0xFFFF);
  frames[8].video.resize(0x8001);
  frames[9].video.clear();
  const std::string path = test::writeTestFile("table.lub", buildMovie(test::smallLubSpec(), frames));
  Opened o;
  ASSERT_EQ(openMovie(path.c_str(), o.movie), 1) << lastError();
  const FrameTables& t = o.movie.tables;
  ASSERT_NE(t.videoSizes, nullptr);
  ASSERT_EQ(o.movie.info.frameCount, 300u);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(t.videoSizes[k], frames[k].video.size()) << k;
    ASSERT_EQ(t.audioSizes[k], 10u);
    ASSERT_EQ(t.audioPlaySizes[k], 10u);
  }
  // The frames follow the table; reading the tables again leaves them as they are.
  uint64_t tableEnd = o.movie.info.dataOffset;
  EXPECT_EQ(readFrameTables(o.movie), 1);
  EXPECT_EQ(t.videoSizes[7], 0xFFFFu);
  EXPECT_EQ(o.movie.info.dataOffset, tableEnd);
}

TEST(FrameTablesTest, MovieWithoutFramesHasTables) {
  for (ContainerKind kind : {QEM, GOR, LUB}) {
    MovieSpec spec = kind == QEM ? test::smallQemSpec()
                     : kind == GOR ? test::smallGorSpec()
                                   : test::smallLubSpec();
    std::vector<uint8_t> bytes = buildMovie(spec, {});
    bytes.resize(bytes.size() + 64);  // room for the audio chunk size check
    Opened o;
    openWithTables(bytes, o.movie);
    EXPECT_EQ(o.movie.info.frameCount, 0u) << kind;
    EXPECT_NE(o.movie.tables.videoSizes, nullptr) << kind;
    EXPECT_NE(o.movie.tables.audioPlaySizes, nullptr) << kind;
  }
}

}  // namespace
}  // namespace korvel

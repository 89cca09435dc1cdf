// What the three header readers take from valid files.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "movie_fixtures.h"
#include "support/test_files.h"

namespace korvel {
namespace {

using test::gorOffsets;
using test::kLubGorStart;
using test::patternFrames;
using test::putU32;

// Opens bytes written under name; the movie stays open for the caller's checks.
int openBytes(const std::string& name, const std::vector<uint8_t>& bytes, Movie& movie) {
  const std::string path = test::writeTestFile(name, bytes);
  clearLastError();
  return openMovie(path.c_str(), movie);
}

struct Expected {
  MovieInfo info;
  PcmFormat pcm;
};

void expectFields(const Movie& m, const Expected& e) {
  EXPECT_EQ(m.info.container, e.info.container);
  EXPECT_EQ(m.info.width, e.info.width);
  EXPECT_EQ(m.info.height, e.info.height);
  EXPECT_EQ(m.info.wideSource, e.info.wideSource);
  EXPECT_EQ(m.info.codec, e.info.codec);
  EXPECT_EQ(m.info.timeBase, e.info.timeBase);
  EXPECT_EQ(m.info.framePeriod, e.info.framePeriod);
  EXPECT_EQ(m.info.frameCount, e.info.frameCount);
  EXPECT_EQ(m.info.previewOffset, e.info.previewOffset);
  EXPECT_EQ(m.info.dataOffset, e.info.dataOffset);
  EXPECT_EQ(m.info.tableOffset, e.info.tableOffset);
  EXPECT_EQ(m.info.audioChunkBytes, e.info.audioChunkBytes);
  EXPECT_EQ(m.pcm.sampleCode, e.pcm.sampleCode);
  EXPECT_EQ(m.pcm.channels, e.pcm.channels);
  EXPECT_EQ(m.pcm.rate, e.pcm.rate);
}

TEST(HeaderFieldsTest, EachContainerGivesItsFields) {
  const uint32_t gorPreview = static_cast<uint32_t>(gorOffsets(3, 6).preview);
  const uint32_t gorData = static_cast<uint32_t>(gorOffsets(3, 6).end);
  const uint32_t lubPreview = static_cast<uint32_t>(kLubGorStart + gorOffsets(3, 3).preview);
  const uint32_t lubData = static_cast<uint32_t>(kLubGorStart + gorOffsets(3, 3).end + 2 * 3);
  struct Case {
    ContainerKind kind;
    Expected expected;
  } cases[] = {
      // QEM: 4 x 2 preview at 192, tables of 3 frames at 208, frames at 232.
      {QEM, {{QEM, 4, 2, 0, 1, 30, 1, 3, 192, 232, 208, 12}, {2, 2, 44100}}},
      {GOR, {{GOR, 128, 120, 1, 0, 60, 2, 2, gorPreview, gorData, 0, 6}, {2, 1, 44100}}},
      // Packed audio with a 16-bit sound type is 4-bit ADPCM.
      {LUB, {{LUB, 128, 120, 1, 16, 60, 1, 3, lubPreview, lubData, 0, 10}, {3, 2, 44100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Movie movie;
    ASSERT_EQ(openBytes("fields.mov", test::smallMovie(c.kind), movie), 1) << lastError();
    expectFields(movie, c.expected);
    EXPECT_EQ(lastError(), nullptr);
    releaseMovie(movie);
  }
}

TEST(HeaderFieldsTest, ExtensionPlaysNoPart) {
  for (const char* name : {"gor-named.lub", "gor-named.qem", "gor-named.tam", "gor-named"}) {
    Movie movie;
    ASSERT_EQ(openBytes(name, test::smallMovie(GOR), movie), 1) << name;
    EXPECT_EQ(movie.info.container, GOR) << name;
    releaseMovie(movie);
  }
}

TEST(HeaderFieldsTest, TextLineOfAnyLengthIsSkipped) {
  // Empty, short, and lines longer than one block of the line reader, with the line feed
  // on either side of a block boundary.
  for (std::size_t length : {0u, 1u, 4094u, 4095u, 4096u, 4097u, 9000u}) {
    SCOPED_TRACE(length);
    MovieSpec spec = test::smallGorSpec();
    spec.textLine.assign(length, 'x');
    Movie movie;
    ASSERT_EQ(openBytes("line.gor", buildMovie(spec, patternFrames(2, 30720, 6, 0)), movie), 1)
        << lastError();
    EXPECT_EQ(movie.info.previewOffset, gorOffsets(length, 6).preview);
    EXPECT_EQ(movie.info.dataOffset, gorOffsets(length, 6).end);
    EXPECT_EQ(movie.info.frameCount, 2u);
    releaseMovie(movie);
  }
}

TEST(HeaderFieldsTest, LubPackedAudioBits) {
  struct Case {
    uint32_t field, soundType, chunkBytes, sampleCode;
  } cases[] = {
      {0x40000000u | 4096, 513, 4096, 3},  // bit 30
      {0x80000000u | 4096, 257, 4096, 3},  // bit 31
      {0xC0000000u | 4096, 514, 4096, 3},  // both
      {0x40000000u | 4096, 2, 4096, 1},    // packed but not 16-bit: stays
      {0x40000000u | 4096, 4, 4096, 1},
      {4096, 513, 4096, 2},                // not packed
      {0x20000000u | 4096, 513, 0x20000000u | 4096, 2},  // bit 29 is part of the size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    MovieSpec spec = test::smallLubSpec();
    spec.soundType = c.soundType;
    std::vector<uint8_t> bytes = buildMovie(spec, patternFrames(3, 5, 0));
    putU32(bytes, 14, c.field);
    // Room for the audio chunk (512 MiB in the last case): the file is extended, not
    // written, so that it stays sparse, and removed after the check.
    const std::string path = test::writeTestFile("packed.lub", bytes);
    std::filesystem::resize_file(path, bytes.size() + (c.chunkBytes & 0x3FFFFFFF));
    Movie movie;
    clearLastError();
    ASSERT_EQ(openMovie(path.c_str(), movie), 1) << lastError();
    EXPECT_EQ(movie.info.audioChunkBytes, c.chunkBytes);
    EXPECT_EQ(movie.pcm.sampleCode, c.sampleCode);
    EXPECT_EQ(movie.packedAudio, (c.field & 0xC0000000u) != 0);
    releaseMovie(movie);
    std::filesystem::remove(path);
  }
}

TEST(HeaderFieldsTest, LubFrameCountIsItsOwnNotTheEmbeddedOne) {
  std::vector<uint8_t> bytes = buildMovie(test::smallLubSpec(), patternFrames(3, 5, 10));
  putU32(bytes, kLubGorStart + gorOffsets(3, 3).frameCount, 0xFFFFFFFF);
  Movie movie;
  ASSERT_EQ(openBytes("count.lub", bytes, movie), 1) << lastError();
  EXPECT_EQ(movie.info.frameCount, 3u);
  releaseMovie(movie);
}

TEST(HeaderFieldsTest, SoundTypes) {
  struct Case {
    uint32_t type;
    PcmFormat pcm;
  } cases[] = {{0, {0, 0, 0}},       {2, {1, 1, 7800}},     {4, {1, 1, 15600}},
               {256, {2, 1, 32000}}, {257, {2, 1, 44100}},  {258, {2, 1, 48000}},
               {512, {2, 2, 32000}}, {513, {2, 2, 44100}},  {514, {2, 2, 48000}}};
  for (const Case& c : cases) {
    PcmFormat pcm{9, 9, 9};
    EXPECT_EQ(setSoundType(c.type, pcm), 1) << c.type;
    EXPECT_EQ(pcm.sampleCode, c.pcm.sampleCode) << c.type;
    EXPECT_EQ(pcm.channels, c.pcm.channels) << c.type;
    EXPECT_EQ(pcm.rate, c.pcm.rate) << c.type;
  }
  for (uint32_t refused : {1u, 3u, 255u, 259u, 511u, 515u, 0xFFFFFFFFu}) {
    PcmFormat pcm{9, 8, 7};
    clearLastError();
    EXPECT_EQ(setSoundType(refused, pcm), 0) << refused;
    EXPECT_STREQ(lastError(), "not support PCM type");
    EXPECT_EQ(pcm.sampleCode, 9u);
    EXPECT_EQ(pcm.channels, 8u);
    EXPECT_EQ(pcm.rate, 7u);
  }
}

// A GOR file without per-frame audio (audio size 0) is read as laid out: the frame
// period and the sound type follow the size field directly. With no audio to play or to
// pace by, every container's movie without audio chunks opens silent.
TEST(HeaderFieldsTest, MovieWithoutAudioChunksIsSilent) {
  MovieSpec gor = test::smallGorSpec();
  gor.audioChunkBytes = 0;
  gor.framePeriod = 3;
  gor.soundType = 513;
  MovieSpec lub = test::smallLubSpec();
  lub.audioChunkBytes = 0;
  MovieSpec qem = test::smallQemSpec();
  qem.audioChunkBytes = 0;
  const std::vector<uint8_t> files[] = {buildMovie(gor, patternFrames(2, 30720, 0, 0)),
                                        buildMovie(lub, patternFrames(3, 5, 0)),
                                        buildMovie(qem, patternFrames(3, 9, 0))};
  for (const std::vector<uint8_t>& bytes : files) {
    Movie movie;
    ASSERT_EQ(openBytes("silent.mov", bytes, movie), 1) << lastError();
    SCOPED_TRACE(movie.info.container);
    EXPECT_EQ(movie.info.audioChunkBytes, 0u);
    EXPECT_EQ(movie.pcm.sampleCode, 0u);
    EXPECT_EQ(movie.pcm.channels, 0u);
    EXPECT_EQ(movie.pcm.rate, 0u);
    ASSERT_EQ(readFrameTables(movie), 1);
    EXPECT_EQ(movie.tables.audioSizes[0], 0u);
    if (movie.info.container == GOR) {
      EXPECT_EQ(movie.info.framePeriod, 3u);
      EXPECT_EQ(movie.info.frameCount, 2u);
      EXPECT_EQ(movie.info.dataOffset, gorOffsets(3, 0).end);
    }
    releaseMovie(movie);
  }
}

TEST(HeaderFieldsTest, GorFrameCountIsWhatTheFileHolds) {
  // Two frames of 30720 + 6 bytes in the file. A frame cut short still counts (its read
  // fails later); a frame that does not start inside the file does not.
  const std::vector<uint8_t> whole = test::smallMovie(GOR);
  const std::size_t data = gorOffsets(3, 6).end;
  struct Case {
    uint32_t headerCount;
    std::size_t length;
    uint32_t frameCount;
  } cases[] = {
      {2, whole.size(), 2},
      {0xFFFFFFFF, whole.size(), 2},
      {1, whole.size(), 1},
      {0xFFFFFFFF, whole.size() - 1, 2},
      {0xFFFFFFFF, data + 30726 + 1, 2},
      {0xFFFFFFFF, data + 30726, 1},
      {0xFFFFFFFF, data + 1, 1},
      {0xFFFFFFFF, data, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> bytes = whole;
    putU32(bytes, gorOffsets(3, 6).frameCount, c.headerCount);
    bytes.resize(c.length);
    Movie movie;
    ASSERT_EQ(openBytes("count.gor", bytes, movie), 1) << lastError();
    EXPECT_EQ(movie.info.frameCount, c.frameCount);
    ASSERT_EQ(readFrameTables(movie), 1);
    releaseMovie(movie);
  }
}

TEST(HeaderFieldsTest, ReopeningReplacesTheEarlierMovie) {
  Movie movie;
  ASSERT_EQ(openBytes("first.lub", test::smallMovie(LUB), movie), 1);
  ASSERT_NE(movie.tables.videoSizes, nullptr);
  ASSERT_EQ(openBytes("second.qem", test::smallMovie(QEM), movie), 1);
  EXPECT_EQ(movie.info.container, QEM);
  EXPECT_FALSE(movie.packedAudio);
  EXPECT_EQ(movie.tables.videoSizes, nullptr);  // QEM tables come later
  releaseMovie(movie);
}

TEST(HeaderFieldsTest, ModuleFormsWorkOnTheMovie) {
  const std::string path = test::writeTestFile("module.gor", test::smallMovie(GOR));
  ASSERT_EQ(openMovie(path.c_str()), 1);
  ASSERT_EQ(readFrameTables(), 1);
  EXPECT_EQ(theMovie.info.container, GOR);
  EXPECT_EQ(theMovie.tables.videoSizes[1], 30720u);
  releaseMovie(theMovie);
}

}  // namespace
}  // namespace korvel

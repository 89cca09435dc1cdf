// Every way a movie can be refused, each with its exact message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "movie_fixtures.h"
#include "support/test_files.h"

namespace korvel {
namespace {

using test::gorOffsets;
using test::kLubGorStart;
using test::putU32;
using test::smallMovie;

std::vector<uint8_t> bytesOf(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

std::vector<uint8_t> qemWith(std::size_t offset, uint32_t value) {
  std::vector<uint8_t> b = smallMovie(QEM);
  putU32(b, offset, value);
  return b;
}

std::vector<uint8_t> gorWith(std::size_t offset, uint32_t value) {
  std::vector<uint8_t> b = smallMovie(GOR);
  putU32(b, offset, value);
  return b;
}

std::vector<uint8_t> lubWith(std::size_t offset, uint32_t value) {
  std::vector<uint8_t> b = smallMovie(LUB);
  putU32(b, offset, value);
  return b;
}

const test::GorOffsets kGor = gorOffsets(3, 6);  // smallGorSpec: text "gor", n = 6
const test::GorOffsets kLub = gorOffsets(3, 3);  // smallLubSpec: text "lub", n = 3

// QEM header field offsets.
constexpr std::size_t kQemTableOffset = 144, kQemFrameCount = 148, kQemWidth = 152,
                      kQemHeight = 156, kQemTimeBase = 168, kQemFramePeriod = 172,
                      kQemAudioChunk = 188;

struct RefusalCase {
  const char* name;
  std::function<std::vector<uint8_t>()> file;
  const char* message;
  bool atTables;  // refused by readFrameTables after a successful open
};

const RefusalCase kRefusals[] = {
    {"empty file", [] { return std::vector<uint8_t>{}; }, "header read error", false},
    {"two bytes", [] { return bytesOf("QE"); }, "header read error", false},
    {"no known magic", [] { return bytesOf("XYZ and more"); }, "unknown header error", false},
    {"magic compared exactly", [] { return bytesOf("bok\nxxxx"); }, "unknown header error", false},
    {"QEM without F", [] { return bytesOf("QEMG and more bytes"); }, "unknown header error", false},
    {"QEM and nothing after", [] { return bytesOf("QEM"); }, "unknown header error", false},
    {"LUB without 001", [] { return bytesOf("LUB002 and more"); }, "unknown header error", false},
    {"LUB ending in its version", [] { return bytesOf("LUB00"); }, "header read error", false},
    {"QEM header cut short", [] { return cut(smallMovie(QEM), 100); }, "header read error", false},
    {"QEM revision 3",
     [] {
       auto b = smallMovie(QEM);
       b[137] = 3;
       return b;
     },
     "no QEM revision 2", false},
    {"GOR picture size", [] { return gorWith(kGor.pictureSize, 30721); }, "GOR head error", false},
    {"GOR without a line feed", [] { return bytesOf("BoK text that never ends"); },
     "header read error", false},
    {"GOR compressed", [] { return gorWith(kGor.compression, 1); }, "not support pressed GOR", false},
    {"GOR sound type", [] { return gorWith(kGor.soundType, 1); }, "not support PCM type", false},
    {"GOR ending inside its picture size", [] { return cut(smallMovie(GOR), kGor.pictureSize + 2); },
     "GOR head error", false},
    // The frame count is read with no check after it; a file that ends there is refused
    // instead of opening with a frame count of all ones.
    {"GOR ending before its frame count", [] { return cut(smallMovie(GOR), kGor.frameCount); },
     "header read error", false},
    {"LUB revision byte 10",
     [] {
       auto b = smallMovie(LUB);
       b[10] = 1;
       return b;
     },
     "bad LUB revision", false},
    {"LUB revision byte 11",
     [] {
       auto b = smallMovie(LUB);
       b[11] = 5;
       return b;
     },
     "bad LUB revision", false},
    {"LUB ending inside its revision", [] { return cut(smallMovie(LUB), 11); }, "bad LUB revision",
     false},
    {"LUB ending inside the skipped bytes", [] { return cut(smallMovie(LUB), 30); },
     "header read error", false},
    {"LUB embedded magic",
     [] {
       auto b = smallMovie(LUB);
       b[kLubGorStart + 2] = 'X';
       return b;
     },
     "LUB:BoK header error", false},
    {"LUB embedded picture size", [] { return lubWith(kLubGorStart + kLub.pictureSize, 0); },
     "GOR head error", false},
    {"LUB embedded compression", [] { return lubWith(kLubGorStart + kLub.compression, 2); },
     "LUB:not support pressed GOR", false},
    {"LUB sound type", [] { return lubWith(kLubGorStart + kLub.soundType, 515); },
     "not support PCM type", false},
    {"LUB frame table past the end",
     [] {
       auto b = smallMovie(LUB);
       b[12] = 0xFF;
       b[13] = 0xFF;
       return b;
     },
     "FRAME table read error", false},
    {"LUB frame table cut", [] { return cut(smallMovie(LUB), kLubGorStart + kLub.end + 3); },
     "FRAME table read error", false},
    // Movies that cannot be played, or whose buffers the file cannot justify.
    {"QEM width 0", [] { return qemWith(kQemWidth, 0); }, "bad picture size", false},
    {"QEM height 0", [] { return qemWith(kQemHeight, 0); }, "bad picture size", false},
    {"QEM picture size wrapping 32 bits",
     [] {
       auto b = qemWith(kQemWidth, 0x10000);
       putU32(b, kQemHeight, 0x8000);
       return b;
     },
     "bad picture size", false},
    {"QEM preview past the end", [] { return qemWith(kQemHeight, 40); }, "bad picture size", false},
    {"QEM time base 0", [] { return qemWith(kQemTimeBase, 0); }, "bad frame rate", false},
    {"QEM frame period 0", [] { return qemWith(kQemFramePeriod, 0); }, "bad frame rate", false},
    {"GOR frame period 0", [] { return gorWith(kGor.framePeriod, 0); }, "bad frame rate", false},
    {"LUB frame period 0", [] { return lubWith(kLubGorStart + kLub.framePeriod, 0); },
     "bad frame rate", false},
    {"QEM audio chunk longer than the file", [] { return qemWith(kQemAudioChunk, 0xFFFFFFFF); },
     "bad audio chunk size", false},
    {"LUB audio chunk longer than the file", [] { return lubWith(14, 0x7FFFFFFF); },
     "bad audio chunk size", false},
    // QEM tables, read after the open.
    {"QEM video table past the end",
     [] {
       auto b = smallMovie(QEM);
       putU32(b, kQemTableOffset, static_cast<uint32_t>(b.size() - 8));
       return b;
     },
     "frame table read error", true},
    {"QEM audio table past the end",
     [] {
       auto b = smallMovie(QEM);
       putU32(b, kQemTableOffset, static_cast<uint32_t>(b.size() - 20));
       return b;
     },
     "PCM table read error", true},
    {"QEM table offset beyond the file", [] { return qemWith(kQemTableOffset, 0xFFFFFFF0); },
     "frame table read error", true},
    {"QEM four billion frames", [] { return qemWith(kQemFrameCount, 0xFFFFFFFF); },
     "frame table read error", true},
    // 8 x frameCount is 8 in 32-bit arithmetic.
    {"QEM table size wrapping 32 bits", [] { return qemWith(kQemFrameCount, 0x20000001); },
     "frame table read error", true},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, GivesItsMessageAndAllocatesNoTable) {
  const RefusalCase& c = GetParam();
  const std::string path = test::writeTestFile("refusal.mov", c.file());
  ASSERT_FALSE(path.empty());
  clearLastError();
  Movie movie;
  const int opened = openMovie(path.c_str(), movie);
  if (c.atTables) {
    ASSERT_EQ(opened, 1) << lastError();
    EXPECT_EQ(readFrameTables(movie), 0);
  } else {
    EXPECT_EQ(opened, 0);
  }
  ASSERT_NE(lastError(), nullptr);
  EXPECT_STREQ(lastError(), c.message);
  EXPECT_EQ(movie.tables.videoSizes, nullptr);
  EXPECT_EQ(movie.tables.audioSizes, nullptr);
  EXPECT_EQ(movie.tables.audioPlaySizes, nullptr);
  releaseMovie(movie);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusalTest, ::testing::ValuesIn(kRefusals), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

#ifndef _WIN32  // FIFOs and device files are POSIX things
// Paths that name no movie file: each is refused at once with the box's text, and
// standard error says why. Opening a FIFO that no one writes to must not wait.
TEST(RefusalTest, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  const std::string fifo = test::testFilePath("movie-fifo.qem");
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string missing = test::testFilePath("no-such-movie.qem");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {missing, "No such file or directory"},
      {KORVEL_TEST_OUTPUT_DIR, "a directory, not a regular file"},
      {fifo, "a FIFO (pipe), not a regular file"},
      {"/dev/zero", "a character device, not a regular file"},
      {"/dev/null", "a character device, not a regular file"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    clearLastError();
    ::testing::internal::CaptureStderr();
    auto opening = std::async(std::launch::async, [&] {
      Movie movie;
      const int opened = openMovie(c.path.c_str(), movie);
      releaseMovie(movie);
      return opened;
    });
    if (opening.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
      // Let a blocked open go on (a writer appears) so that the test can end.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      opening.wait();
      if (writer >= 0) ::close(writer);
      ::testing::internal::GetCapturedStderr();
      ADD_FAILURE() << c.path << ": the open blocked";
      continue;
    }
    EXPECT_EQ(opening.get(), 0) << c.path;
    EXPECT_STREQ(lastError(), "file open error") << c.path;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "file open error: " + c.path + ": " + c.reason + "\n");
  }
  ::unlink(fifo.c_str());
}
#endif

// An allocator that fails from its failAt-th call on.
int allocationCalls = 0;
int failAt = 0;
uint32_t* failingAllocator(std::size_t entries) {
  return ++allocationCalls >= failAt ? nullptr : allocateTable(entries);
}

TEST(RefusalTest, TableAllocationFailureIsMallocError) {
  for (ContainerKind kind : {QEM, GOR, LUB}) {
    for (int failing : {1, 2, 3}) {
      const std::string path = test::writeTestFile("malloc.mov", smallMovie(kind));
      Movie movie;
      ASSERT_EQ(openMovie(path.c_str(), movie), 1);
      allocationCalls = 0;
      failAt = failing;
      clearLastError();
      int result;
      if (kind == LUB) {
        // Read the LUB table again from where it lies in the file.
        ASSERT_GE(seekFileTo(movie.file, movie.info.dataOffset - 2 * movie.info.frameCount), 0);
        result = readLubFrameTable(movie, failingAllocator);
      } else {
        result = readFrameTables(movie, failingAllocator);
      }
      EXPECT_EQ(result, 0) << kind << " " << failing;
      EXPECT_STREQ(lastError(), "malloc error");
      // The tables made before the failure stay for the teardown.
      EXPECT_EQ(movie.tables.videoSizes != nullptr, failing > 1);
      EXPECT_EQ(movie.tables.audioSizes != nullptr, failing > 2);
      EXPECT_EQ(movie.tables.audioPlaySizes, nullptr);
      releaseMovie(movie);
      EXPECT_EQ(movie.tables.videoSizes, nullptr);
      EXPECT_FALSE(movie.file.isOpen());
      releaseMovie(movie);  // a second release is harmless
    }
  }
}

}  // namespace
}  // namespace korvel

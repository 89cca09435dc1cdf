// Exporting the decoded pictures of a movie file: every frame in order, the preview
// alone, the preview ahead of frame 0, and a file that ends inside a frame.
#include <gtest/gtest.h>

#include "support/test_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/last_error.h"
#include "codec/frame_export.h"
#include "support/frame_encoder.h"

namespace korvel {
// Named, not anonymous: the suite is compiled as one unit with the other codec tests.
namespace export_test {

constexpr uint32_t kWidth = 16, kHeight = 10, kFrames = 4, kAudio = 6;

// A file with the preview at 8, then every frame's chunk followed by kAudio bytes.
struct MovieFile {
  std::string path;
  Movie movie;
  std::vector<uint32_t> sizes;
  test::EncodedMovie encoded;
};

void openTestMovie(MovieFile& f, const char* name, std::size_t cutBytes = 0) {
  f.path = test::testFilePath(name);  // unique to this process: tests run in parallel
  f.encoded = test::encodeTestMovie(test::TestCoding::Run, kWidth, kHeight, kFrames);
  std::vector<uint8_t> bytes(8 + f.encoded.previewChunk.size(), 0xEE);
  std::copy(f.encoded.previewChunk.begin(), f.encoded.previewChunk.end(), bytes.begin() + 8);
  const uint32_t dataOffset = static_cast<uint32_t>(bytes.size());
  for (const auto& chunk : f.encoded.chunks) {
    f.sizes.push_back(static_cast<uint32_t>(chunk.size()));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    bytes.insert(bytes.end(), kAudio, 0x55);
  }
  bytes.resize(bytes.size() - cutBytes);
  std::ofstream(f.path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  f.movie.info = f.encoded.info;
  f.movie.info.previewOffset = 8;
  f.movie.info.dataOffset = dataOffset;
  f.movie.info.audioChunkBytes = kAudio;
  f.movie.tables.videoSizes = f.sizes.data();
  ASSERT_TRUE(openFileRead(f.path.c_str(), f.movie.file));
}

std::vector<uint16_t> exported(MovieFile& f, const FrameExportOptions& options, int* result) {
  const std::string out = f.path + ".out";
  std::FILE* file = std::fopen(out.c_str(), "wb");
  *result = exportFrames(f.movie, options, file);
  std::fclose(file);
  closeFile(f.movie.file);
  f.movie.tables.videoSizes = nullptr;
  std::ifstream in(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint16_t> pixels(bytes.size() / 2);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return pixels;
}

std::vector<uint16_t> concat(const std::vector<std::vector<uint16_t>>& pictures, std::size_t count, int rgb555) {
  std::vector<uint16_t> all;
  for (std::size_t i = 0; i < count; ++i) {
    const auto p = test::displayPicture(pictures[i], rgb555);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

TEST(FrameExport, WritesEveryFrameInOrderInEitherLayout) {
  for (int rgb555 : {0, 1}) {
    MovieFile f;
    openTestMovie(f, "export-all.qem");
    int result = 0;
    const auto pixels = exported(f, FrameExportOptions{rgb555, false, false}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pixels, concat(f.encoded.frames, kFrames, rgb555));
  }
}

TEST(FrameExport, ThePreviewAloneOrAheadOfFrameZero) {
  MovieFile f;
  openTestMovie(f, "export-preview.qem");
  int result = 0;
  EXPECT_EQ(exported(f, FrameExportOptions{0, true, false}, &result), test::displayPicture(f.encoded.preview, 0));
  EXPECT_EQ(result, 1);

  MovieFile g;
  openTestMovie(g, "export-after-preview.qem");
  const auto pixels = exported(g, FrameExportOptions{0, false, true}, &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(pixels.size(), kWidth * kHeight * kFrames);
  // Frame 0's black bottom rows copy the previous picture, which is now the preview.
  const auto preview = test::displayPicture(g.encoded.preview, 0);
  for (uint32_t p = (kHeight - 2) * kWidth; p < kWidth * kHeight; ++p) EXPECT_EQ(pixels[p], preview[p]) << p;
}

TEST(FrameExport, AFileThatEndsInsideAFrameStopsAfterTheFramesBefore) {
  MovieFile f;
  openTestMovie(f, "export-cut.qem", kAudio + 3);  // the last chunk loses 3 bytes
  int result = 1;
  clearLastError();
  const auto pixels = exported(f, FrameExportOptions{}, &result);
  EXPECT_EQ(result, 0);
  ASSERT_NE(lastError(), nullptr);
  EXPECT_STREQ(lastError(), "frame read error");
  EXPECT_EQ(pixels, concat(f.encoded.frames, kFrames - 1, 0));
}

}  // namespace export_test
}  // namespace korvel

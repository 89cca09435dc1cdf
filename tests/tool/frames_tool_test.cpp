// korvel-tool frames on movie files made by the fixture writer: the pictures it writes,
// a file it cannot open and a file that ends inside a frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "authoring/movie_writer.h"
#include "support/test_files.h"
#include "support/tool_run.h"
#include "support/frame_encoder.h"

namespace korvel {
namespace {

// The movie and the expected pictures are encoded separately from these values, so both sides must
// use the same constants.
constexpr uint32_t kWidth = 16, kHeight = 10, kFrames = 4;

using test::ToolRun;

ToolRun runFrames(const std::string& arguments) { return test::runToolWords("frames " + arguments); }

// Reads the output as little-endian 16-bit pixels: bytes 34 12 become 0x1234. A file that cannot
// be opened gives an empty vector, and an odd last byte is dropped.
std::vector<uint16_t> readPixels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint16_t> pixels(bytes.size() / 2);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Going through uint8_t first keeps a negative char from being sign-extended, which would set
    // the upper byte of the pixel for any low byte of 0x80 or more.
    pixels[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return pixels;
}

// A QEM movie of run or nibble frames (or a LUB movie) from the test encoder.
std::string writeTestMovie(test::TestCoding coding, const std::string& name, std::vector<uint8_t>* bytesOut = nullptr) {
  const test::EncodedMovie encoded = test::encodeTestMovie(coding, kWidth, kHeight, kFrames);
  MovieSpec spec;
  spec.container = coding == test::TestCoding::Lub ? LUB : QEM;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.codec = encoded.info.codec;
  spec.audioChunkBytes = 4;
  spec.preview = encoded.preview;
  std::vector<MovieFrameData> frames;
  for (const auto& chunk : encoded.chunks) frames.push_back(MovieFrameData{chunk, {1, 2, 3, 4}, -1});
  const std::string path = test::testFilePath(name);
  // Built from the same spec and frames as the file, so a test can damage a copy in memory without
  // reading the movie back.
  if (bytesOut != nullptr) *bytesOut = buildMovie(spec, frames);
  EXPECT_TRUE(writeMovie(path, spec, frames));
  return path;
}

// Encodes the test movie again and joins its first count source pictures in order, with nothing
// between them, which is the layout the tool's output must have. This relies on the encoder giving
// the same pictures for the same arguments.
std::vector<uint16_t> expectedPictures(test::TestCoding coding, std::size_t count, int rgb555) {
  const test::EncodedMovie encoded = test::encodeTestMovie(coding, kWidth, kHeight, kFrames);
  std::vector<uint16_t> all;
  for (std::size_t f = 0; f < count; ++f) {
    const auto p = test::displayPicture(encoded.frames[f], rgb555);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

TEST(FramesTool, WritesTheDecodedPictures) {
  struct Case {
    test::TestCoding coding;
    const char* name;
    const char* flags;
    int rgb555;
  };
  // flags and rgb555 must agree in each row: the first goes to the tool, the second to the
  // expected pictures. Only the nibble row asks for RGB555.
  const Case cases[] = {{test::TestCoding::Run, "frames-run.qem", "", 0},
                        {test::TestCoding::Nibble, "frames-nibble.qem", "--rgb555", 1},
                        {test::TestCoding::Raw, "frames-raw.qem", "", 0}};
  for (const Case& c : cases) {
    const std::string movie = writeTestMovie(c.coding, c.name);
    const std::string out = movie + ".pixels";
    const ToolRun run = runFrames(movie + " " + out + " " + c.flags);
    EXPECT_EQ(run.status, 0) << run.lastErrorLine();
    EXPECT_EQ(readPixels(out), expectedPictures(c.coding, kFrames, c.rgb555)) << c.name;
  }
  // With --preview the output must hold the preview picture alone; the comparison covers the whole
  // file, so frames appended after it would fail.
  const std::string movie = writeTestMovie(test::TestCoding::Run, "frames-preview.qem");
  EXPECT_EQ(runFrames(movie + " " + movie + ".preview --preview").status, 0);
  const test::EncodedMovie encoded = test::encodeTestMovie(test::TestCoding::Run, kWidth, kHeight, kFrames);
  EXPECT_EQ(readPixels(movie + ".preview"), test::displayPicture(encoded.preview, 0));
}

TEST(FramesTool, ReportsFilesItCannotUse) {
  const std::string junk = test::testFilePath("frames-junk.qem");
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the tool opens the file.
  std::ofstream(junk) << "XYZ not a movie";
  ToolRun run = runFrames(junk + " " + junk + ".out");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.lastErrorLine(), "unknown header error");

  // The last frame's chunk is cut short: the command fails and leaves no output file.
  std::vector<uint8_t> bytes;
  const std::string whole = writeTestMovie(test::TestCoding::Run, "frames-whole.qem", &bytes);
  const std::string cut = test::testFilePath("frames-cut.qem");
  // Seven bytes go: 4 for the audio of the last frame and 3 more, so the earlier frames can still
  // be read and the failure comes after output could have begun.
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 4 - 3);
  run = runFrames(cut + " " + cut + ".out");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.lastErrorLine(), "frame read error");
  EXPECT_FALSE(std::filesystem::exists(cut + ".out"));

  // The movie itself is intact, so status 2 can only come from the missing argument.
  EXPECT_EQ(runFrames(whole).status, 2);  // no OUT
}

}  // namespace
}  // namespace korvel

// korvel-tool export run as a process: the pictures it writes are the decoded movie,
// in each output format, and ffmpeg reads them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "encode_material.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// Encodes a generated scene without sound into a QEM movie, exports it in one run as Y4M, raw RGB
// and PNG, and compares the results with the scene itself. rgb24 computes the expected bytes from
// the 5-6-5 pixels, runQuiet runs the tool and ffmpeg, and slurp reads back what they wrote. Y4M
// and PNG files go through ffmpeg to raw RGB first, each time into the same scratch file, so it
// has to be compared before the next conversion.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns the exit status, or -1 if the command did not exit normally. err, when given, receives
// the error text of this run and replaces what it held.
int runQuiet(const std::string& command, std::string* err = nullptr) {
  const std::string errPath = test::testFilePath("export.err");
  const int raw = std::system((command + " 2>" + errPath + " >/dev/null").c_str());
  if (err != nullptr) *err = slurp(errPath);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Widens 5 and 6 bits to 8 by repeating the top bits below, so that full intensity stays full: red
// 31 becomes 248 | 7 = 255, and red 16 becomes 128 | 4 = 132.
std::string rgb24(const std::vector<uint16_t>& pixels) {
  std::string out;
  for (uint16_t p : pixels) {
    const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    out += static_cast<char>((r << 3) | (r >> 2));
    out += static_cast<char>((g << 2) | (g >> 4));
    out += static_cast<char>((b << 3) | (b >> 2));
  }
  return out;
}

TEST(ExportTool, PicturesInEveryFormatAreTheDecodedMovie) {
  if (!test::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string tool = std::getenv("KORVEL_TOOL") != nullptr ? std::getenv("KORVEL_TOOL") : "";
  ASSERT_FALSE(tool.empty());
  const uint32_t w = 128, h = 120, frames = 12, n = w * h;
  const std::vector<uint16_t> scene = test::movingScene(w, h, frames);
  std::string raw;
  for (uint16_t p : scene) raw += static_cast<char>(p & 0xFF), raw += static_cast<char>(p >> 8);
  const std::string input = test::testFilePath("scene.rgb565");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool opens it.
  std::ofstream(input, std::ios::binary) << raw;
  const std::string movie = test::testFilePath("scene.qem"), dir = test::testFilePath("png");
  ASSERT_EQ(runQuiet(tool + " encode --container qem --time-base 30 --frame-period 1 --wide-source 0 " + input + " " + movie), 0);
  ASSERT_EQ(runQuiet("mkdir -p " + dir), 0);

  const std::string y4m = test::testFilePath("scene.y4m"), rgb = test::testFilePath("scene.rgb");
  std::string err;
  ASSERT_EQ(runQuiet(tool + " export " + movie + " --y4m " + y4m + " --rgb " + rgb + " --png " + dir +
                         " --frames 0,5-6 --preview " + dir + "/preview.png",
                     &err),
            0)
      << err;
  EXPECT_EQ(err, "") << "no progress bar when standard error is not a terminal";

  // Raw RGB: exact.
  EXPECT_EQ(slurp(rgb), rgb24(scene));
  // Y4M: the header, one frame record per picture, and ffmpeg decodes every frame.
  const std::string stream = slurp(y4m);
  EXPECT_EQ(stream.substr(0, stream.find('\n') + 1), "YUV4MPEG2 W128 H120 F30:1 Ip A1:1 C444\n");
  // Each record is the 6 bytes of "FRAME" and a line feed, then three full-size planes: 6 + 3 *
  // 15360 = 46086 bytes a picture.
  EXPECT_EQ(stream.size(), stream.find('\n') + 1 + frames * (6 + 3 * n));
  const std::string back = test::testFilePath("y4m.rgb");
  ASSERT_EQ(runQuiet("ffmpeg -nostdin -loglevel error -y -i " + y4m + " -pix_fmt rgb24 -f rawvideo " + back), 0);
  // Size alone is compared, because going to 8-bit YUV and back rounds the colours.
  EXPECT_EQ(slurp(back).size(), size_t{frames} * n * 3);
  // PNG: the chosen frames only, each the decoded picture.
  for (uint32_t k = 0; k < frames; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06u.png", k);
    const bool chosen = k == 0 || k == 5 || k == 6;
    EXPECT_EQ(std::ifstream(dir + name).good(), chosen) << k;
    if (!chosen) continue;
    ASSERT_EQ(runQuiet("ffmpeg -nostdin -loglevel error -y -i " + dir + name + " -pix_fmt rgb24 -f rawvideo " + back), 0);
    EXPECT_EQ(slurp(back), rgb24(std::vector<uint16_t>(scene.begin() + k * n, scene.begin() + (k + 1) * n))) << k;
  }
  // The movie was encoded without a preview option, and its preview is then expected to be frame
  // 0.
  ASSERT_EQ(runQuiet("ffmpeg -nostdin -loglevel error -y -i " + dir + "/preview.png -pix_fmt rgb24 -f rawvideo " + back), 0);
  EXPECT_EQ(slurp(back), rgb24(std::vector<uint16_t>(scene.begin(), scene.begin() + n)));

  // A frame list outside the movie is bad usage.
  for (const char* list : {"12", "3-2", "1,,2", "x"}) {
    EXPECT_EQ(runQuiet(tool + " export " + movie + " --png " + dir + " --frames " + list, &err), 2) << list;
  }
}

}  // namespace
}  // namespace korvel

// The installed thumbnailer: its command line, expanded and run the way a file manager
// runs it, writes a PNG of the right size that shows the frame at a tenth of the movie
// (the preview when there are no frames), widened 5/4 for wide movies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/movie_writer.h"
#include "support/test_files.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;




// The Exec line with %i, %o, %s (and %u, %%) replaced, each value quoted as file managers
// quote it for the shell.
std::string expandExec(const std::string& exec, const std::string& input, const std::string& output, int size) {
  std::string out;
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] != '%' || i + 1 == exec.size()) {
      out += exec[i];
      continue;
    }
    const char code = exec[++i];
    if (code == 'i') out += test::shellQuote(input);
    else if (code == 'u') out += test::shellQuote("file://" + input);
    else if (code == 'o') out += test::shellQuote(output);
    else if (code == 's') out += std::to_string(size);
    else if (code == '%') out += '%';
  }
  return out;
}

// Stored pixel colours of frame k: the left half and the right half differ.
uint16_t leftColour(uint32_t k) { return storedPixel(k % 32, 63 - k % 64, 5); }
uint16_t rightColour(uint32_t k) { return storedPixel(31 - k % 32, 10, (3 * k) % 32); }

std::vector<uint16_t> halves(uint32_t width, uint32_t height, uint32_t k) {
  std::vector<uint16_t> p(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) p[y * width + x] = x < width / 2 ? leftColour(k) : rightColour(k);
  }
  return p;
}

// 8-bit RGB of a stored pixel as the tool writes it (5-6-5 display pixel widened).
std::vector<int> rgbOf(uint16_t stored) {
  const int g6 = ((stored >> 11) << 1) | (stored & 1);  // green: bits 15-11 and bit 0
  const int r5 = (stored >> 6) & 31, b5 = (stored >> 1) & 31;
  return {(r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)};
}

struct Case {
  const char* name;
  uint32_t width, height, wide, frames;
  int size;
  int outWidth, outHeight;
  uint32_t shownFrame;  // 1000: the preview
};

TEST(Thumbnailer, InstalledCommandLineWritesThePicture) {
  for (const char* command : {"cmake", "convert", "identify"}) {
    if (!test::haveCommand(command)) GTEST_SKIP() << command << " is not installed";
  }
  const std::string prefix = test::testFilePath("thumb-prefix");
  fs::remove_all(prefix);
  ASSERT_EQ(std::system(("cmake --install " + std::string(KORVEL_BINARY_DIR) + " --prefix " + prefix + " >/dev/null").c_str()), 0);
  std::ifstream entry(prefix + "/share/thumbnailers/korvel.thumbnailer");
  ASSERT_TRUE(entry.good());
  std::string line, exec, mimeTypes;
  while (std::getline(entry, line)) {
    if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    if (line.rfind("MimeType=", 0) == 0) mimeTypes = line.substr(9);
  }
  for (const char* type : {"video/x-korvel-qem;", "video/x-korvel-gor;", "video/x-korvel-lub;"}) {
    EXPECT_NE(mimeTypes.find(type), std::string::npos) << type;
  }
  ASSERT_FALSE(exec.empty());

  const Case cases[] = {
      {"wide", 40, 30, 1, 20, 100, 100, 60, 2},         // shown 50 x 30; frame 20 / 10
      {"tall", 30, 40, 0, 35, 0, 192, 256, 3},          // no size: 256; frame 35 / 10
      {"one frame", 16, 16, 0, 1, 64, 64, 64, 0},
      {"no frames", 40, 30, 1, 0, 80, 80, 48, 1000},    // the preview
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovieSpec spec;
    spec.container = QEM;
    spec.width = c.width;
    spec.height = c.height;
    spec.wideSource = c.wide;
    spec.preview = halves(c.width, c.height, 1000);
    std::vector<MovieFrameData> frames;
    for (uint32_t k = 0; k < c.frames; ++k) frames.push_back({rawPictureChunk(halves(c.width, c.height, k)), {}, -1});
    // Blanks in the name: the command line must quote it.
    const std::string movie = test::testFilePath(std::string("thumb ") + c.name + ".qem");
    ASSERT_TRUE(writeMovie(movie, spec, frames));
    const std::string png = test::testFilePath(std::string("thumb ") + c.name + ".png");
    fs::remove(png);
    std::string command = expandExec(exec, movie, png, c.size == 0 ? 256 : c.size);
    if (c.size == 0) command = command.substr(0, command.rfind(' '));  // the tool's own default
    ASSERT_EQ(std::system(("PATH=" + test::shellQuote(prefix + "/bin") + ":\"$PATH\" " + command).c_str()), 0) << command;
    EXPECT_EQ(test::commandOutput("identify -format %wx%h " + test::shellQuote(png)),
              std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight));
    const std::string rgb = test::commandOutput("convert " + test::shellQuote(png) + " -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), static_cast<size_t>(c.outWidth) * c.outHeight * 3);
    // Every pixel is the colour of its half of the picture.
    int wrong = 0;
    for (int y = 0; y < c.outHeight; ++y) {
      for (int x = 0; x < c.outWidth; ++x) {
        if (x == c.outWidth / 2 - 1 || x == c.outWidth / 2) continue;  // where the halves meet
        const std::vector<int> want = rgbOf(x < c.outWidth / 2 ? leftColour(c.shownFrame) : rightColour(c.shownFrame));
        for (int i = 0; i < 3; ++i) {
          if (static_cast<uint8_t>(rgb[(static_cast<size_t>(y) * c.outWidth + x) * 3 + i]) != want[i]) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace korvel

// The benchmark draws straight onto the visible surface and never flips: what it draws
// is on the screen all the same, the preview before it and the frames while it runs,
// as a screenshot of the private X server shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "authoring/movie_writer.h"
#include "player_session.h"
#include "support/frame_encoder.h"

namespace korvel::test {
namespace {

constexpr uint32_t kWidth = 128;
constexpr uint32_t kHeight = 120;

// A red preview and 600 blue frames in the run coding (a few bytes each). With 36
// copies and -wait each frame sleeps ten times a millisecond, so the 500 frames of the
// benchmark take more than five seconds.
bool writeBenchMovie(const std::string& path) {
  MovieSpec spec;
  spec.container = QEM;
  spec.codec = 1;
  spec.preview.assign(kWidth * kHeight, storedPixel(31, 0, 0));
  const std::vector<uint16_t> blue(kWidth * kHeight, storedPixel(0, 0, 31));
  std::vector<uint16_t> previous(kWidth * kHeight, 0);
  std::vector<MovieFrameData> frames(600);
  for (MovieFrameData& f : frames) {
    f.video = encodeRun(blue, previous, kWidth, kHeight);
    previous = blue;
  }
  return writeMovie(path, spec, frames);
}

// The colour of the screen's pixel at x, y in the screenshot, as "R,G,B" of 0..255.
std::string pixelAt(const std::string& png, int x, int y) {
  return PlayerSession::capture("convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                " -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null");
}

TEST(BenchmarkScreenTest, ThePreviewAndTheFramesAreShown) {
  if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
  PlayerSession s;
  ASSERT_TRUE(s.ready()) << s.reason();
  const std::string movie = s.movie("bench.qem");
  ASSERT_TRUE(writeBenchMovie(movie));
  ASSERT_TRUE(s.start({movie, "-c", "-36", "-wait"}));
  ASSERT_TRUE(s.waitForLogLines(1)) << s.errorText();
  const std::string window = s.waitForWindow("KORVEL");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Points inside the grid of copies, which fills the 1024 × 768 screen's letterbox.
  const std::vector<std::pair<int, int>> points = {{512, 384}, {200, 150}, {850, 600}};
  const std::string preview = testOutputDir("x11_player") + "/benchmark-preview.png";
  ASSERT_TRUE(s.screenshot("benchmark-preview.png"));
  for (const auto& [x, y] : points) EXPECT_EQ(pixelAt(preview, x, y), "255,0,0") << x << "," << y;

  ASSERT_TRUE(s.xdo(window, "key space"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string playing = testOutputDir("x11_player") + "/benchmark-frames.png";
  ASSERT_TRUE(s.screenshot("benchmark-frames.png"));
  EXPECT_TRUE(s.running()) << "the benchmark ended before the screenshot";
  for (const auto& [x, y] : points) EXPECT_EQ(pixelAt(playing, x, y), "0,0,255") << x << "," << y;

  EXPECT_EQ(s.wait(20000), 0);
  EXPECT_NE(s.errorText().find("ベンチマーク結果"), std::string::npos) << s.errorText();
}

}  // namespace
}  // namespace korvel::test

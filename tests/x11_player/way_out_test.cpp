// Every wait of the player has a way out: a frame that is due in 18 minutes, the paused
// preview, the idle end of mode KEY and the Open File dialog each end within a second
// of SIGTERM, SIGINT, Esc or the window being closed. After a signal the program ends
// as after its window was closed (settings written) with the shell's status for that
// signal, 128 + its number.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "authoring/movie_writer.h"
#include "player_session.h"

namespace korvel::test {
namespace {

// Three raw frames of 128 × 120 at one frame per 1080 s: frame 1 is due 18 minutes
// after frame 0.
bool writeLongFrameMovie(const std::string& path) {
  MovieSpec spec;
  spec.container = QEM;
  spec.timeBase = 1;
  spec.framePeriod = 1080;
  std::vector<MovieFrameData> frames(3);
  for (uint32_t k = 0; k < frames.size(); ++k) {
    frames[k].video = rawPictureChunk(std::vector<uint16_t>(128 * 120, storedPixel(k * 10, 20, 5)));
  }
  return writeMovie(path, spec, frames);
}

enum class Wait { LongFrame, Preview, IdleEnd, Dialog };
enum class Action { Term, Int, Escape, Close };

struct WayOutCase {
  const char* name;
  Wait wait;
  Action action;
  int status;
};

const WayOutCase kCases[] = {
    {"long_frame_SIGTERM", Wait::LongFrame, Action::Term, 143},
    {"long_frame_SIGINT", Wait::LongFrame, Action::Int, 130},
    {"long_frame_Esc", Wait::LongFrame, Action::Escape, 0},
    {"long_frame_window_closed", Wait::LongFrame, Action::Close, 0},
    {"paused_preview_SIGTERM", Wait::Preview, Action::Term, 143},
    {"paused_preview_SIGINT", Wait::Preview, Action::Int, 130},
    {"idle_end_SIGTERM", Wait::IdleEnd, Action::Term, 143},
    {"idle_end_Esc", Wait::IdleEnd, Action::Escape, 0},
    {"dialog_SIGTERM", Wait::Dialog, Action::Term, 143},
};

class WayOut : public ::testing::TestWithParam<WayOutCase> {
 protected:
  void SetUp() override {
    if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(s_.ready()) << s_.reason();
  }
  PlayerSession s_;
};

TEST_P(WayOut, EndsWithinASecond) {
  const WayOutCase c = GetParam();
  std::string movie;
  std::vector<std::string> args;
  std::size_t lines = 1;
  switch (c.wait) {
    case Wait::LongFrame:
      movie = s_.movie("long.qem");
      ASSERT_TRUE(writeLongFrameMovie(movie));
      args = {movie, "-np"};
      // The preview, frame 0 and frame 1, the pacing's origin; frame 2 is waited for, and
      // shown at once when the wait is ended.
      lines = 3;
      break;
    case Wait::Preview:
      movie = s_.movie("b.gor");
      args = {movie};
      break;
    case Wait::IdleEnd:
      movie = s_.movie("a.gor");
      args = {movie, "-np"};
      lines = 11;  // the preview and 10 frames
      break;
    case Wait::Dialog:
      movie = s_.movie("a.gor");
      s_.writeConfig({{"FILE_PATH", movie}});
      lines = 0;  // nothing is played
      break;
  }
  ASSERT_TRUE(s_.start(args));
  std::string window;
  if (c.wait == Wait::Dialog) {
    window = s_.waitForWindow("Open");
  } else {
    ASSERT_TRUE(s_.waitForLogLines(lines)) << s_.errorText();
    window = s_.waitForWindow("KORVEL");
  }
  ASSERT_FALSE(window.empty()) << s_.errorText();
  ASSERT_TRUE(s_.running());

  switch (c.action) {
    case Action::Term: ASSERT_TRUE(s_.sendSignal(SIGTERM)); break;
    case Action::Int: ASSERT_TRUE(s_.sendSignal(SIGINT)); break;
    case Action::Escape: ASSERT_TRUE(s_.xdo(window, "key Escape")); break;
    case Action::Close: ASSERT_TRUE(s_.xdo(window, "key alt+F4")); break;
  }
  EXPECT_EQ(s_.wait(1000), c.status) << s_.errorText();
  EXPECT_EQ(s_.log().size(), lines + (c.wait == Wait::LongFrame ? 1 : 0));
  // Ended as after the window was closed: the settings were written.
  EXPECT_EQ(s_.readConfig()["FILE_PATH"], movie);
}

INSTANTIATE_TEST_SUITE_P(Waits, WayOut, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel::test

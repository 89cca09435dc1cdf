// Keys and buttons on the player's window while one movie named on the command line
// plays; what it presented is read from its present log.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "player_session.h"

namespace korvel::test {
namespace {



std::vector<long> indices(const std::vector<PresentLine>& log) {
  std::vector<long> out;
  for (const PresentLine& line : log) out.push_back(line.index);
  return out;
}

std::vector<long> preview(long first, long last) {
  std::vector<long> out = {-1};
  for (long i = first; i <= last; ++i) out.push_back(i);
  return out;
}

class PlaybackKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(s_.ready()) << s_.reason();
  }

  // Starts the player on movie with the options and waits for its preview and window.
  // The window is looked up once the preview is shown: the display setup may replace the
  // first X window that SDL made with another one.
  std::string startOn(const std::string& movie, std::vector<std::string> options = {}) {
    options.insert(options.begin(), movie == "demo.lub" ? s_.file(movie) : s_.movie(movie));
    EXPECT_TRUE(s_.start(options));
    EXPECT_TRUE(s_.waitForLogLines(1)) << s_.errorText();
    const std::string window = s_.waitForWindow(kPlayerWindow);
    EXPECT_FALSE(window.empty()) << s_.errorText();
    return window;
  }

  PlayerSession s_;
};

// Paused on the preview nothing plays until Space; the window covers the screen, carries
// the icon and the cursor, and in mode END the program ends after the last frame.
TEST_F(PlaybackKeysTest, SpaceStartsThePausedPreview) {
  const std::string window = startOn("b.gor", {"-nl"});
  ASSERT_FALSE(window.empty());
  pause(600);
  EXPECT_EQ(indices(s_.log()), std::vector<long>{-1});

  const std::string geometry = PlayerSession::capture("DISPLAY=" + s_.x().display() +
                                                      " xwininfo -id " + window);
  EXPECT_NE(geometry.find("Absolute upper-left X:  0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Absolute upper-left Y:  0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Width: 1024"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 768"), std::string::npos) << geometry;
  const std::string icon = PlayerSession::capture("DISPLAY=" + s_.x().display() + " xprop -id " +
                                                  window + " _NET_WM_ICON | head -c 200");
  EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon;

  ASSERT_TRUE(s_.xdo(window, "key space"));
  EXPECT_EQ(s_.wait(), 0);
  const std::vector<PresentLine> log = s_.log();
  EXPECT_EQ(indices(log), preview(0, 14));
  for (const PresentLine& line : log) EXPECT_EQ(line.audioMs, -1);  // the movie has no sound
}

// Esc, the right button and Q end a playback at once, on the paused preview or while it
// plays; the movie is in mode KEY, where nothing else would end it. Space while it plays
// changes nothing.
TEST_F(PlaybackKeysTest, StopKeysEndThePlaybackAtAnyPoint) {
  struct Case {
    const char* input;
    bool playing;  // pressed while the movie plays, after Space
  };
  const Case cases[] = {
      {"key Escape", false}, {"click 3", false}, {"key q", false},
      {"key Escape", true},  {"click 3", true},  {"key q", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + (c.playing ? " while playing" : " on the preview"));
    // The demo movie: two seconds with sound, long enough to be stopped in the middle.
    const std::string window = startOn("demo.lub");
    ASSERT_FALSE(window.empty());
    if (c.playing) {
      ASSERT_TRUE(s_.xdo(window, "key space"));
      ASSERT_TRUE(s_.waitForLogLines(6));
      ASSERT_TRUE(s_.xdo(window, "key space"));
      ASSERT_TRUE(s_.waitForLogLines(12));
    }
    // The pointer moves onto the window before a click, as a person's hand does.
    const std::string input = std::string(c.input).rfind("click", 0) == 0
                                  ? pointerMoveTo(512, 384) + " " + c.input
                                  : std::string(c.input);
    ASSERT_TRUE(s_.xdo(window, input));
    EXPECT_EQ(s_.wait(4000), 0);
    const std::vector<PresentLine> log = s_.log();
    if (!c.playing) {
      EXPECT_EQ(indices(log), std::vector<long>{-1});
      continue;
    }
    EXPECT_LT(log.size(), 121u);  // stopped before the last of its 120 frames
    // Never back to an earlier frame (late frames may be dropped, so gaps may occur).
    EXPECT_EQ(log.front().index, -1);
    for (std::size_t i = 1; i < log.size(); ++i) EXPECT_GT(log[i].index, log[i - 1].index);
    EXPECT_GE(log.back().audioMs, 0);  // paced by its sound
  }
}

// In mode KEY the last picture stays until Space, which replays from frame 0 with the
// pacing origin there; keys the window does not handle change nothing, on the preview
// and at the end.
TEST_F(PlaybackKeysTest, KeyModeHoldsTheEndAndSpaceReplays) {
  const std::string window = startOn("a.gor");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(s_.xdo(window, "key a Return Left x BackSpace"));
  pause(500);
  EXPECT_EQ(indices(s_.log()), std::vector<long>{-1});
  ASSERT_TRUE(s_.xdo(window, "key space"));
  ASSERT_TRUE(s_.waitForLogLines(11));
  ASSERT_TRUE(s_.xdo(window, "key a Return Up"));
  pause(500);
  EXPECT_TRUE(s_.running());
  EXPECT_FALSE(s_.waitForWindow(kPlayerWindow, 100).empty());
  EXPECT_EQ(s_.log().size(), 11u);

  ASSERT_TRUE(s_.xdo(window, "key space"));
  ASSERT_TRUE(s_.waitForLogLines(21));
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 0) << s_.errorText();
  const std::vector<PresentLine> log = s_.log();
  std::vector<long> want = preview(0, 9);
  for (long i = 0; i <= 9; ++i) want.push_back(i);
  EXPECT_EQ(indices(log), want);
  ASSERT_EQ(log.size(), 21u);
  EXPECT_LT(log[11].sinceMs, 50);  // the replay's own frame 0 is its time origin
  EXPECT_EQ(log[20].crc, log[10].crc);
}

// Mode LOOP starts again at once after the last frame, without the preview; Q ends it.
TEST_F(PlaybackKeysTest, LoopModePlaysAgainAtOnce) {
  const std::string window = startOn("a.gor", {"-l", "-np"});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(s_.waitForLogLines(31));
  ASSERT_TRUE(s_.xdo(window, "key q"));
  EXPECT_EQ(s_.wait(), 0);
  const std::vector<long> seen = indices(s_.log());
  ASSERT_GE(seen.size(), 31u);
  std::vector<long> want = preview(0, 9);
  for (int pass = 0; pass < 2; ++pass)
    for (long i = 0; i <= 9; ++i) want.push_back(i);
  EXPECT_EQ(std::vector<long>(seen.begin(), seen.begin() + 31), want);
}

// Without a display the named movie still plays (headless), and with no movie the
// program says why it cannot show the dialog and ends, leaving the configuration alone.
TEST(HeadlessPlayerTest, RunsWithoutADisplay) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl"}, false));
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(indices(s.log()), preview(0, 9));

  s.writeConfig({{"SIZE", "3"}});
  ASSERT_TRUE(s.start({}, false));
  EXPECT_EQ(s.wait(), 1);  // nothing could be played
  EXPECT_NE(s.errorText().find("the Open File dialog needs a display"), std::string::npos)
      << s.errorText();
  EXPECT_EQ(s.readConfig(), (std::map<std::string, std::string>{{"SIZE", "3"}}));
}


// A screen size from the configuration file that no playback sets up: the display-mode
// message, and standard error names the size and the file's line to mend.
TEST(HeadlessPlayerTest, ScreenSizeTooLargeInTheConfigurationFileNamesTheFile) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  s.writeConfig({{"SCREEN_X", "16384"}, {"SCREEN_Y", "16384"}});
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl", "-ns"}, false));
  EXPECT_EQ(s.wait(), 1);
  const std::string err = s.errorText();
  EXPECT_NE(err.find("screen size 16384 x 16384 is larger than 7680 x 4320 (set by SCREEN_X/SCREEN_Y of " +
                     s.configPath() + ")\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("KORVEL: DirectDraw SetDisplayMode error\n"), std::string::npos) << err;
  EXPECT_TRUE(s.log().empty());
}

}  // namespace
}  // namespace korvel::test

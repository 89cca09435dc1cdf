// The player started without a movie: the Open File dialog, the movies chosen in it, the
// dialog again after them, and the configuration file at the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "player_session.h"

namespace korvel::test {
namespace {

constexpr char kDialogWindow[] = "Open";


// Where each panel button's indicator lies on a 1024 × 768 screen, on which the window
// manager shows the dialog over the whole screen.
const std::map<int, std::pair<int, int>> kIndicator = {
    {111, {64, 385}},  {112, {161, 385}}, {113, {261, 385}}, {114, {358, 385}}, {115, {457, 385}},
    {121, {64, 434}},  {122, {161, 434}}, {123, {261, 434}}, {124, {358, 434}}, {125, {457, 434}},
    {131, {117, 482}}, {132, {230, 482}}, {133, {381, 482}},
    {141, {79, 531}},  {142, {154, 531}}, {143, {230, 531}}, {144, {306, 531}}, {145, {381, 531}},
    {146, {457, 531}},
    {151, {174, 580}}, {152, {362, 580}},
    {161, {117, 629}}, {162, {249, 629}}, {163, {381, 629}},
    {102, {117, 661}}, {103, {249, 661}}, {104, {382, 661}},
    {105, {117, 685}}, {107, {249, 685}}, {106, {382, 685}},
};

std::vector<std::size_t> framesPerPlayback(const std::vector<PresentLine>& log) {
  std::vector<std::size_t> out;
  for (const std::vector<long>& playback : playbacksOf(log)) out.push_back(playback.size() - 1);
  return out;
}

class DialogFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(s_.ready()) << s_.reason();
  }

  std::string dialog() {
    const std::string window = s_.waitForWindow(kDialogWindow);
    EXPECT_FALSE(window.empty()) << s_.errorText();
    pause(400);  // drawn
    return window;
  }

  // The panel buttons shown selected. The pointer first goes to an empty part of the
  // panel, so that no tooltip covers a button.
  std::set<int> selectedButtons() {
    s_.movePointer(800, 600);
    pause(300);
    std::vector<int> ids;
    std::vector<std::pair<int, int>> points;
    for (const auto& [id, point] : kIndicator) {
      ids.push_back(id);
      points.push_back(point);
    }
    const std::vector<double> blue = s_.blueness(points);
    std::set<int> on;
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (blue[i] > 0.15) on.insert(ids[i]);
    return on;
  }

  // Clicks the buttons, then once more those not shown selected: on a loaded machine the
  // tooltip of the button clicked before can still cover the next one and take its click.
  void clickButtons(const std::string& window, std::vector<int> ids) {
    for (int round = 0; round < 3 && !ids.empty(); ++round) {
      for (int id : ids) {
        const auto [x, y] = kIndicator.at(id);
        ASSERT_TRUE(s_.xdo(window, pointerMoveTo(x, y) + " click 1")) << id;
      }
      const std::set<int> shown = selectedButtons();
      std::erase_if(ids, [&](int id) { return shown.count(id) != 0; });
    }
  }

  // Selects every movie the dialog lists, then presses Open.
  void selectAllAndOpen(const std::string& window) {
    ASSERT_TRUE(s_.xdo(window, "key ctrl+a"));
    pause(300);
    ASSERT_TRUE(s_.xdo(window, "key alt+o"));
  }

  // The player's window once the preview is shown (the display setup may replace the
  // first X window that SDL made).
  std::string player(std::size_t logLines) {
    EXPECT_TRUE(s_.waitForLogLines(logLines)) << s_.errorText();
    const std::string window = s_.waitForWindow(kPlayerWindow);
    EXPECT_FALSE(window.empty()) << s_.errorText();
    return window;
  }

  PlayerSession s_;
};

// The dialog opens on FILE_PATH with the built-in defaults on the panel; the chosen movie
// plays; the player's window is hidden and the dialog opens again on it; Cancel ends the
// program, which writes the path played last.
TEST_F(DialogFlowTest, OneMovieThenTheDialogAgain) {
  s_.writeConfig({{"FILE_PATH", s_.movie("b.gor")}});
  ASSERT_TRUE(s_.start({}));
  std::string window = dialog();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(selectedButtons(), (std::set<int>{111, 121, 131, 141, 151, 162}));
  EXPECT_TRUE(s_.screenshot("player_dialog.png"));
  const auto [x, y] = kIndicator.at(133);
  ASSERT_TRUE(s_.xdo(window, pointerMoveTo(x + 30, y)));
  pause(1500);
  EXPECT_TRUE(s_.screenshot("player_dialog_tooltip.png"));

  ASSERT_TRUE(s_.xdo(window, "key alt+o"));  // Open, on the file FILE_PATH selected
  std::string movie = player(1);
  ASSERT_FALSE(movie.empty());
  ASSERT_TRUE(s_.xdo(movie, "key space"));
  ASSERT_TRUE(s_.waitForLogLines(16));
  ASSERT_TRUE(s_.xdo(movie, "key Escape"));  // mode KEY holds the end until then

  window = dialog();
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(s_.waitForNoWindow(kPlayerWindow, 1000));
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 0);
  EXPECT_EQ(framesPerPlayback(s_.log()), std::vector<std::size_t>{15});
  EXPECT_EQ(s_.readConfig()["FILE_PATH"], s_.movie("b.gor"));
}

// Three movies chosen together play in turn, and the dialog then opens on the last one.
TEST_F(DialogFlowTest, ThreeMoviesPlayInTurn) {
  s_.writeConfig({{"FILE_PATH", s_.movie("a.gor")}, {"PAUSE", "OFF"}, {"LOOP", "1"}});
  ASSERT_TRUE(s_.start({}));
  std::string window = dialog();
  ASSERT_FALSE(window.empty());
  selectAllAndOpen(window);
  ASSERT_TRUE(s_.waitForLogLines(11 + 16 + 21)) << s_.errorText();
  window = dialog();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 0);
  EXPECT_EQ(framesPerPlayback(s_.log()), (std::vector<std::size_t>{10, 15, 20}));
  EXPECT_EQ(s_.readConfig()["FILE_PATH"], s_.movie("c.gor"));
}

// Q during the second movie of a selection ends it and skips the third.
TEST_F(DialogFlowTest, QDuringTheSecondSkipsTheThird) {
  s_.writeConfig({{"FILE_PATH", s_.movie("a.gor")}, {"LOOP", "0"}});
  ASSERT_TRUE(s_.start({}));
  std::string window = dialog();
  ASSERT_FALSE(window.empty());
  selectAllAndOpen(window);
  std::string movie = player(1);
  ASSERT_TRUE(s_.xdo(movie, "key space"));
  ASSERT_TRUE(s_.waitForLogLines(11));
  ASSERT_TRUE(s_.xdo(movie, "key Escape"));  // ends the first; the second follows
  movie = player(12);
  ASSERT_TRUE(s_.xdo(movie, "key space"));
  ASSERT_TRUE(s_.waitForLogLines(14));
  ASSERT_TRUE(s_.xdo(movie, "key q"));
  window = dialog();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 0);  // Q is no failure: exit status 0
  const std::vector<std::vector<long>> playbacks = playbacksOf(s_.log());
  ASSERT_EQ(playbacks.size(), 2u);  // the third never started
  EXPECT_EQ(playbacks[0].size(), 11u);
  EXPECT_GE(playbacks[1].size(), 3u);
  EXPECT_EQ(s_.readConfig()["FILE_PATH"], s_.movie("b.gor"));
}

// A first file that cannot be opened shows its message once and plays none of the others;
// the dialog opens again.
TEST_F(DialogFlowTest, UnopenableFirstFileStopsTheSelection) {
  // Sorted first, and a name whose target is gone.
  std::filesystem::create_symlink(s_.movie("gone.gor"), s_.movie("0.gor"));
  s_.writeConfig({{"FILE_PATH", s_.movie("a.gor")}, {"PAUSE", "OFF"}, {"LOOP", "1"}});
  ASSERT_TRUE(s_.start({}));
  std::string window = dialog();
  ASSERT_FALSE(window.empty());
  selectAllAndOpen(window);
  pause(800);
  window = dialog();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 1);  // the last movie tried could not be played
  EXPECT_TRUE(s_.log().empty());
  const std::string err = s_.errorText();
  const std::string message = "KORVEL: file open error\n";
  const std::size_t first = err.find(message);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(message, first + 1), std::string::npos) << err;
}

// What the panel is set to on Open holds for the movie and is shown by the next dialog;
// changes before Cancel are dropped; the configuration file then holds the panel's choice.
TEST_F(DialogFlowTest, PanelChoiceIsWrittenAtTheEnd) {
  s_.writeConfig({{"FILE_PATH", s_.movie("a.gor")}});
  ASSERT_TRUE(s_.start({}));
  std::string window = dialog();
  ASSERT_FALSE(window.empty());
  clickButtons(window, {122, 132, 144, 152, 161, 103});  // 2倍 NTSC 16画面 あり 終了 ポーズなし
  EXPECT_EQ(selectedButtons(), (std::set<int>{111, 122, 132, 144, 152, 161, 103}));
  ASSERT_TRUE(s_.xdo(window, "key alt+o"));
  ASSERT_TRUE(s_.waitForLogLines(11)) << s_.errorText();  // no pause, END: plays through

  window = dialog();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(selectedButtons(), (std::set<int>{111, 122, 132, 144, 152, 161, 103}));
  clickButtons(window, {124, 102});
  ASSERT_TRUE(s_.xdo(window, "key Escape"));
  EXPECT_EQ(s_.wait(), 0);
  const std::map<std::string, std::string> config = s_.readConfig();
  const std::map<std::string, std::string> want = {
      {"FILE_PATH", s_.movie("a.gor")}, {"SCREEN_X", "320"}, {"SCREEN_Y", "240"},
      {"SIZE", "2"},        {"OVERLAY", "OFF"},  {"RATE", "NTSC"},
      {"EFFECT", "16"},     {"DELAY", "1"},      {"SOUND", "ON"},
      {"PAUSE", "OFF"},     {"LOOP", "1"},       {"BLT_WAIT", "OFF"},
  };
  EXPECT_EQ(config, want);
}

// A window closed by the user means the user wants to quit: the playback ends, the dialog
// does not open again, and the configuration is written.
TEST_F(DialogFlowTest, ClosingTheWindowEndsTheProgram) {
  s_.writeConfig({{"FILE_PATH", s_.movie("a.gor")}, {"LOOP", "2"}});
  ASSERT_TRUE(s_.start({}));
  const std::string window = dialog();
  ASSERT_FALSE(window.empty());
  selectAllAndOpen(window);
  const std::string movie = player(1);
  ASSERT_TRUE(s_.xdo(movie, "key space"));
  ASSERT_TRUE(s_.waitForLogLines(15));  // looping
  ASSERT_TRUE(s_.xdo(movie, "key alt+F4"));  // the window manager's close
  EXPECT_EQ(s_.wait(4000), 0);
  EXPECT_EQ(playbacksOf(s_.log()).size(), 1u);
  EXPECT_EQ(s_.readConfig()["FILE_PATH"], s_.movie("a.gor"));
  EXPECT_EQ(s_.readConfig()["LOOP"], "2");
}

}  // namespace
}  // namespace korvel::test

// The Open File dialog on a private X server, worked the way a person works it: files
// chosen in the chooser, panel buttons clicked with the pointer, Open or Cancel pressed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editions/linux/linux_backends.h"
#include "platform/gtk/dialog_probe.h"
#include "platform/gtk/gtk_init.h"
#include "settings/open_dialog.h"
#include "platform/message_box.h"
#include "support/settings_compare.h"
#include "support/temp_dir.h"
#include "support/xvfb_session.h"

namespace korvel {
namespace {

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!XvfbSession::installed()) return;
    session_ = new XvfbSession;
    if (!session_->start()) return;
    ::setenv("KORVEL_NO_MESSAGE_BOX", "1", 1);
    useLinuxBackends();
    ready_ = movieDialogAvailable();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(ready_) << (session_ ? session_->reason() : "") << " / GTK has no display";
    for (const char* name : {"a.qem", "b.LUB", "c.gor", "notes.txt"}) {
      std::ofstream(dir_.file(name)) << "x";
    }
  }

  void TearDown() override { cancelDialogLoopSteps(); }

  // Runs the steps one after another on the dialog's main loop, each delayMs after the
  // last, once the dialog shows its folder and its Open button (a loaded machine may take
  // seconds for that); a final step gives up after a while so that a dialog that ignores
  // the steps cannot hang the test.
  void schedule(std::vector<std::function<void()>> steps, int delayMs = 700) {
    auto queue = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto runFrom = std::make_shared<std::function<void(std::size_t)>>();
    // The steps waiting on the loop hold the chain; it holds itself only weakly, so that
    // it is freed once the last step has run or the waiting steps are dropped.
    std::weak_ptr<std::function<void(std::size_t)>> self = runFrom;
    *runFrom = [queue, self, delayMs](std::size_t i) {
      if (i >= queue->size()) return;
      (*queue)[i]();
      if (auto chain = self.lock()) runOnDialogLoop(delayMs, [chain, i] { (*chain)(i + 1); });
    };
    runWhenDialogShown([runFrom] { (*runFrom)(0); });
    const int budget = 15000 + static_cast<int>(queue->size()) * delayMs * 2;
    runOnDialogLoop(budget, [] { click("korvel-cancel-button"); });
  }

  static void click(const char* name) {
    int x, y, w, h;
    ASSERT_TRUE(dialogWidgetScreenRect(name, x, y, w, h)) << name;
    // The left edge of a radio button or check box is its indicator.
    const std::string command = "xdotool " + pointerMoveTo(x + 8, y + h / 2) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  static void hover(const char* name) {
    int x, y, w, h;
    ASSERT_TRUE(dialogWidgetScreenRect(name, x, y, w, h)) << name;
    const std::string command = "xdotool " + pointerMoveTo(x + w / 2, y + h / 2);
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  static void screenshot(const char* name) {
    EXPECT_TRUE(session_->screenshot(testOutputDir("dialog") + "/" + name));
  }

  static XvfbSession* session_;
  static bool ready_;
  TempDir dir_;
};

XvfbSession* DialogTest::session_ = nullptr;
bool DialogTest::ready_ = false;

TEST_F(DialogTest, MultipleSelectionComesBackInTheFolderAndNamesLayout) {
  char path[kPathBytes] = {};
  std::snprintf(path, sizeof path, "%s/b.LUB", dir_.path().c_str());
  PlayerSettings settings;
  std::string folderShown;
  std::set<std::string> openedWith;
  schedule({
      [&] {
        folderShown = dialogCurrentFolder();
        for (int id : {111, 112, 121, 125, 131, 141, 151, 162, 102, 105}) {
          const std::string name = "korvel-panel-" + std::to_string(id);
          if (dialogToggleActive(name.c_str())) openedWith.insert(name);
        }
        screenshot("dialog_panel.png");
      },
      [] {  // click into the file list, then select every movie it shows
        int x, y, w, h;
        ASSERT_TRUE(dialogFileListScreenRect(x, y, w, h));
        const std::string command =
            "xdotool " + pointerMoveTo(x + 60, y + 36) + " click 1 key ctrl+a";
        ASSERT_EQ(std::system(command.c_str()), 0);
      },
      [] { click("korvel-panel-123"); },   // 3倍
      [] { click("korvel-panel-132"); },   // NTSC
      [] { click("korvel-panel-102"); },   // サウンドなし
      [] { click("korvel-panel-144"); },   // 16画面
      [] { hover("korvel-panel-113"); },
      [] {},
      [] { screenshot("dialog_tooltip.png"); },
      [&] { EXPECT_EQ(dialogSelectedFiles().size(), 3u); },
      [] { click("korvel-open-button"); },
  });
  int offset = -1;
  ASSERT_EQ(openMovieDialog(path, sizeof path, offset, settings), 1);

  EXPECT_EQ(folderShown, dir_.path());
  EXPECT_EQ(openedWith, (std::set<std::string>{"korvel-panel-111", "korvel-panel-121",
                                               "korvel-panel-131", "korvel-panel-141",
                                               "korvel-panel-151", "korvel-panel-162"}));
  const std::string folder = path;
  EXPECT_EQ(folder, dir_.path());
  ASSERT_EQ(offset, static_cast<int>(folder.size()) + 1);
  std::set<std::string> names;
  for (const char* name = path + offset; *name; name += std::strlen(name) + 1) {
    names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.qem", "b.LUB", "c.gor"}));

  PlayerSettings want;
  want.scale = 3;
  want.ntsc = 1;
  want.sound = 0;
  want.gridSide = 4;
  EXPECT_TRUE(sameSettings(settings, want));
}

TEST_F(DialogTest, OneFileGivesItsFullPathAndNameOffset) {
  char path[kPathBytes] = {};
  PlayerSettings settings;
  settings.screenWidth = 400;
  settings.screenHeight = 300;
  settings.cascade = 2;
  // An empty path starts in the current directory.
  const std::string home = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
  std::string folderShown;
  bool anySizeSelected = false;
  schedule({
      [&] {
        folderShown = dialogCurrentFolder();
        for (int id = 111; id <= 115; ++id) {
          const std::string name = "korvel-panel-" + std::to_string(id);
          anySizeSelected = anySizeSelected || dialogToggleActive(name.c_str());
        }
      },
      [&] { EXPECT_TRUE(dialogSelectFiles({dir_.file("c.gor")})); },
      [] { click("korvel-open-button"); },
  });
  int offset = -1;
  const int result = openMovieDialog(path, sizeof path, offset, settings);
  std::filesystem::current_path(home);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(folderShown, dir_.path());
  EXPECT_FALSE(anySizeSelected);
  EXPECT_EQ(std::string(path), dir_.file("c.gor"));
  EXPECT_EQ(offset, static_cast<int>(dir_.path().size()) + 1);
  EXPECT_GE(std::strlen(path), static_cast<std::size_t>(offset));
  // Groups with no button selected keep their settings.
  PlayerSettings want;
  want.screenWidth = 400;
  want.screenHeight = 300;
  want.cascade = 2;
  EXPECT_TRUE(sameSettings(settings, want));
}

TEST_F(DialogTest, CancelChangesNoSetting) {
  char path[kPathBytes] = {};
  std::snprintf(path, sizeof path, "%s/", dir_.path().c_str());  // names a folder
  PlayerSettings settings;
  settings.wide = 1;
  settings.scale = 2;
  const PlayerSettings before = settings;
  std::string folderShown;
  bool wideShown = false;
  schedule({
      [&] {
        folderShown = dialogCurrentFolder();
        wideShown = dialogToggleActive("korvel-panel-125");
      },
      [] { click("korvel-panel-124"); },
      [] { click("korvel-panel-105"); },
      [&] { EXPECT_TRUE(dialogToggleActive("korvel-panel-124")); },
      [] { click("korvel-cancel-button"); },
  });
  int offset = -1;
  EXPECT_EQ(openMovieDialog(path, sizeof path, offset, settings), 0);
  EXPECT_EQ(folderShown, dir_.path());
  EXPECT_TRUE(wideShown);
  EXPECT_TRUE(sameSettings(settings, before));
  EXPECT_STREQ(path, "");  // a folder path starts the dialog with an empty name box
}

TEST_F(DialogTest, MessageBoxShowsJapaneseTextAndClosesWithOk) {
  ::unsetenv("KORVEL_NO_MESSAGE_BOX");
  bool closedByWatchdog = false;
  runOnDialogLoop(1500, [] { screenshot("message_box.png"); });
  runOnDialogLoop(2000, [] { ASSERT_EQ(std::system("xdotool key --clearmodifiers Return"), 0); });
  runOnDialogLoop(12000, [&] {
    closedByWatchdog = true;
    std::system("xdotool key --clearmodifiers Escape");
  });
  ::testing::internal::CaptureStderr();
  showMessageBox("ベンチマーク結果 123.4 fps");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(closedByWatchdog);
  EXPECT_NE(err.find("ベンチマーク結果 123.4 fps"), std::string::npos);

  // Scripted runs: standard error only, at once, even with a display.
  ::setenv("KORVEL_NO_MESSAGE_BOX", "1", 1);
  ::testing::internal::CaptureStderr();
  showMessageBox("file open error");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KORVEL: file open error\n");
}

}  // namespace
}  // namespace korvel

// The Windows edition's Open File dialog, worked from inside the program as a person
// would: the first dialog shows the panel (a picture of the screen with a tooltip is kept
// under test-output/), its buttons are clicked and a movie is named and opened; the second
// dialog opens another movie, the third is cancelled. Both movies play through DirectDraw,
// and the panel's choices reach the configuration file beside the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "editions/windows/windows_backends.h"
#include "movie/movie_fixtures.h"
#include "platform/program.h"
#include "platform/win32/dialog_probe_win32.h"
#include "settings/player_settings.h"
#include "support/test_files.h"

namespace korvel {
namespace {

std::vector<std::string> moviesToOpen;
std::string screenPicture;
std::vector<std::string> problems;

void expectChecked(void* panel, int id, bool want) {
  if (win32PanelChecked(panel, id) != want) problems.push_back("button " + std::to_string(id) + " is not as expected");
}

void workTheDialog(void* dialog, void* panel, int round) {
  if (round == 1) {
    // The built-in defaults: 320x240, 標準, 変換なし, 1画面, なし, 入力待ち; no box ticked.
    for (int id : {111, 121, 131, 141, 151, 162}) expectChecked(panel, id, true);
    for (int id : {102, 103, 104, 105, 106, 107}) expectChecked(panel, id, false);
    win32PointAtPanelButton(panel, 146);  // "36画面": its tooltip shows
    win32PumpMessages(1500);
    if (!win32SaveScreenBitmap(screenPicture.c_str())) problems.push_back("no picture of the screen");
    for (int id : {112, 102, 103, 161}) win32PanelClick(panel, id);  // 640x480, no sound, no pause, end
  }
  if (round <= static_cast<int>(moviesToOpen.size())) {
    if (!win32DialogSetFileName(dialog, moviesToOpen[static_cast<size_t>(round - 1)].c_str()))
      problems.push_back("the file name box was not set");
    win32DialogPress(dialog, true);
  } else {
    win32DialogPress(dialog, false);
  }
}

// The dialog takes Windows paths: the movie's absolute path (with its drive), with
// backslashes. (The dialog moves the current folder to where a file was chosen.)
std::string dialogName(const std::string& path) {
  std::string name = std::filesystem::absolute(path).string();
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WindowsOpenDialog, PlaysTwoChosenMoviesAndKeepsThePanelsChoices) {
  const std::string first = test::writeTestFile("dialog-first.gor", test::smallMovie(GOR));
  const std::string second = test::writeTestFile("dialog-second.lub", test::smallMovie(LUB));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  moviesToOpen = {dialogName(first), dialogName(second)};
  screenPicture = std::string(KORVEL_TEST_OUTPUT_DIR) + "/windows-open-dialog.bmp";
  const std::string log = test::testFilePath("dialog-present.log");
  const std::filesystem::path config = std::filesystem::path(programFilePath()).parent_path() / ".korvel";
  std::error_code ignored;
  std::filesystem::remove(config, ignored);

  playerSettings = PlayerSettings{};  // the built-in defaults, whatever ran before
  useWindowsBackends();
  setWin32DialogProbe(DialogProbe{300, workTheDialog});
  ProgramBackends backends;
  backends.chooseDisplay = chooseWindowsDisplay;
  EXPECT_EQ(runProgram({"--present-log", log}, backends), 0);
  setWin32DialogProbe(DialogProbe{});
  for (const std::string& p : problems) ADD_FAILURE() << p;

  // Two playbacks, each from its preview (index -1) to its last frame.
  std::istringstream lines(readText(log));
  std::string line;
  int previews = 0;
  int frames = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("-1\t", 0) == 0) ++previews; else if (!line.empty()) ++frames;
  }
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(frames, 2 + 3);  // the GOR movie's 2 frames and the LUB movie's 3

  const std::string text = readText(config.string());
  for (const char* setting : {"SCREEN_X = 640\r\n", "SCREEN_Y = 480\r\n", "SOUND    = OFF\r\n",
                              "PAUSE    = OFF\r\n", "LOOP     = 1\r\n"})
    EXPECT_NE(text.find(setting), std::string::npos) << setting << " in\n" << text;
  EXPECT_NE(text.find("FILE_PATH = " + moviesToOpen[1] + "\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvel

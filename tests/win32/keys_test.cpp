// The Windows edition's main window under real key presses: a movie waits on its preview
// until Space, plays to its end and waits again (after-play mode KEY), Space plays it
// again from its first frame, and Esc ends the playback; Q on the preview ends it too.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program_entry.h"
#include "editions/windows/windows_backends.h"
#include "movie/movie_fixtures.h"
#include "platform/win32/dialog_probe_win32.h"
#include "settings/player_settings.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// The indices the present log shows, in order.
std::vector<int> presentedIndices(const std::string& log) {
  std::ifstream in(log);
  std::vector<int> indices;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) indices.push_back(std::stoi(line));
  return indices;
}

struct KeyCase {
  const char* name;
  std::vector<int> keys;      // pressed one after another, a second apart
  std::vector<int> expected;  // the present log's indices
};

class WindowsKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WindowsKeys, DriveThePlayback) {
  const KeyCase& c = GetParam();
  const std::string movie = test::writeTestFile(std::string("keys-") + c.name + ".lub", test::smallMovie(LUB));
  const std::string log = test::testFilePath(std::string("keys-") + c.name + ".log");
  ASSERT_FALSE(movie.empty());
  playerSettings = PlayerSettings{};  // the built-in defaults, whatever ran before
  useWindowsBackends();
  std::thread presser([&c] {
    for (int key : c.keys) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      win32PostKeyToMainWindow(key);
    }
  });
  ProgramBackends backends;
  backends.chooseDisplay = chooseWindowsDisplay;
  runProgram({"-i", movie, "-ns", "--present-log", log}, backends);
  presser.join();
  EXPECT_EQ(presentedIndices(log), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsKeys,
                         ::testing::Values(KeyCase{"space_replay_esc", {' ', ' ', 0x1B}, {-1, 0, 1, 2, 0, 1, 2}},
                                           KeyCase{"q_on_the_preview", {'Q'}, {-1}},
                                           KeyCase{"esc_on_the_preview", {0x1B}, {-1}}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel

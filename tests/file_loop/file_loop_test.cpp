// The loop over movies, driven through its hooks: a scripted dialog and a scripted
// playback record what the loop asked for, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/file_loop.h"
#include "settings/dialog_selection.h"

namespace korvel {
namespace {

// What one playback does: its result and whether the user pressed Q or closed the window.
struct Playback {
  int result = 1;
  bool q = false;
  bool closed = false;
};

struct Case {
  const char* name;
  std::vector<std::string> named;               // movies from the command line
  const char* filePath;                         // FILE_PATH from the configuration file
  std::vector<std::vector<std::string>> picks;  // one list per confirmed dialog; then Cancel
  std::map<std::string, Playback> playbacks;    // paths not listed play to their end
  std::vector<std::string> want;                // "dialog <path shown>", "play <path>"
  const char* finalPath;                        // currentPath when the loop has ended
};

class Script {
 public:
  explicit Script(const Case& c) : case_(c) {}

  FileLoopHooks hooks() {
    FileLoopHooks h;
    h.dialog = [this](char* path, int& fileOffset) {
      seen.push_back(std::string("dialog ") + path);
      if (dialogs_ == case_.picks.size()) return 0;
      const std::vector<std::string>& files = case_.picks[dialogs_++];
      return packSelection(files, path, kPathBytes, fileOffset) == static_cast<int>(files.size()) ? 1 : 0;
    };
    h.play = [this](const char* path) {
      seen.push_back(std::string("play ") + path);
      const auto found = case_.playbacks.find(path);
      last_ = found == case_.playbacks.end() ? Playback{} : found->second;
      if (last_.closed) closed_ = true;
      return last_.result;
    };
    // Like the playback state's flag, Q lasts until the next playback starts.
    h.quitList = [this] { return last_.q; };
    h.quitProgram = [this] { return closed_; };
    return h;
  }

  std::vector<std::string> seen;

 private:
  const Case& case_;
  std::size_t dialogs_ = 0;
  Playback last_;
  bool closed_ = false;
};

const std::vector<Case> kCases = {
    {"NamedMoviePlaysOnceWithoutDialog", {"/m/a.gor"}, "/m/old.gor", {}, {},
     {"play /m/a.gor"}, "/m/a.gor"},
    {"NamedMovieThatFailsStillEnds", {"/m/a.gor"}, "", {}, {{"/m/a.gor", {0}}},
     {"play /m/a.gor"}, "/m/a.gor"},
    // Several movies named: played in turn as a multiple selection, never a dialog.
    {"SeveralNamedPlayInTurn", {"/m/a.gor", "/n/b.lub", "/m/c.qem"}, "/m/old.gor", {}, {},
     {"play /m/a.gor", "play /n/b.lub", "play /m/c.qem"}, "/m/c.qem"},
    {"NamedFailureStopsTheRest", {"/m/a.gor", "/m/b.gor", "/m/c.gor"}, "", {}, {{"/m/b.gor", {0}}},
     {"play /m/a.gor", "play /m/b.gor"}, "/m/b.gor"},
    {"QDuringANamedMovieSkipsTheRest", {"/m/a.gor", "/m/b.gor", "/m/c.gor"}, "", {},
     {{"/m/a.gor", {1, true}}}, {"play /m/a.gor"}, "/m/a.gor"},
    {"WindowClosedDuringNamedMovies", {"/m/a.gor", "/m/b.gor"}, "", {},
     {{"/m/a.gor", {1, false, true}}}, {"play /m/a.gor"}, "/m/a.gor"},
    {"CancelAtOnceKeepsFilePath", {}, "/m/old.gor", {}, {},
     {"dialog /m/old.gor"}, "/m/old.gor"},
    {"OneFileThenTheDialogOnIt", {}, "", {{"/m/a.gor"}, {"/n/b.lub"}}, {},
     {"dialog ", "play /m/a.gor", "dialog /m/a.gor", "play /n/b.lub", "dialog /n/b.lub"},
     "/n/b.lub"},
    {"SelectionPlaysInTurn", {}, "/m/old.gor", {{"/m/a.gor", "/m/b.qem", "/m/c.lub"}}, {},
     {"dialog /m/old.gor", "play /m/a.gor", "play /m/b.qem", "play /m/c.lub", "dialog /m/c.lub"},
     "/m/c.lub"},
    {"SelectionAtTheRootHasOneSlash", {}, "", {{"/a.gor", "/b.gor"}}, {},
     {"dialog ", "play /a.gor", "play /b.gor", "dialog /b.gor"}, "/b.gor"},
    {"FailedFirstFileStopsTheSelection", {}, "", {{"/m/a.gor", "/m/b.gor", "/m/c.gor"}},
     {{"/m/a.gor", {0}}},
     {"dialog ", "play /m/a.gor", "dialog /m/a.gor"}, "/m/a.gor"},
    {"QDuringTheSecondSkipsTheThird", {}, "", {{"/m/a.gor", "/m/b.gor", "/m/c.gor"}, {"/m/c.gor"}},
     {{"/m/b.gor", {1, true}}},
     {"dialog ", "play /m/a.gor", "play /m/b.gor", "dialog /m/b.gor", "play /m/c.gor",
      "dialog /m/c.gor"},
     "/m/c.gor"},
    {"QOnASingleFileReopensTheDialog", {}, "", {{"/m/a.gor"}}, {{"/m/a.gor", {1, true}}},
     {"dialog ", "play /m/a.gor", "dialog /m/a.gor"}, "/m/a.gor"},
    {"WindowClosedEndsTheProgram", {}, "", {{"/m/a.gor", "/m/b.gor", "/m/c.gor"}, {"/m/c.gor"}},
     {{"/m/b.gor", {1, false, true}}},
     {"dialog ", "play /m/a.gor", "play /m/b.gor"}, "/m/b.gor"},
    {"WindowClosedDuringASingleFile", {}, "", {{"/m/a.gor"}, {"/m/b.gor"}},
     {{"/m/a.gor", {1, false, true}}},
     {"dialog ", "play /m/a.gor"}, "/m/a.gor"},
};

class FileLoopTest : public ::testing::TestWithParam<Case> {};

TEST_P(FileLoopTest, PlaysWhatWasChosen) {
  const Case& c = GetParam();
  Script script(c);
  char currentPath[kPathBytes] = {};
  if (!c.named.empty()) std::strcpy(currentPath, c.named.front().c_str());
  runFileLoop(currentPath, c.filePath, script.hooks(), c.named);
  EXPECT_EQ(script.seen, c.want);
  EXPECT_STREQ(currentPath, c.finalPath);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileLoopTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer that the dialog did not terminate cannot make the walk read past it.
TEST(FileLoopBufferTest, UnterminatedNamesStayInsideTheBuffer) {
  std::vector<char> buffer(kPathBytes, 'x');
  std::memcpy(buffer.data(), "/m\0a.gor\0", 9);
  std::vector<std::string> played;
  FileLoopHooks hooks;
  hooks.play = [&](const char* path) {
    played.emplace_back(path);
    return 1;
  };
  hooks.quitList = [] { return false; };
  hooks.quitProgram = [] { return false; };
  char currentPath[kPathBytes] = {};
  playChosenFiles(buffer.data(), 3, currentPath, hooks);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], "/m/a.gor");
  EXPECT_EQ(played[1].size(), static_cast<std::size_t>(kPathBytes - 1 - 9 + 3));
}

}  // namespace
}  // namespace korvel

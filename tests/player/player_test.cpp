// The built player on SDL's dummy video and audio drivers: each container played to its
// end with a present log, with and without sound, and the benchmark.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/tool_run.h"

namespace korvel::test {
namespace {

struct PlayerRun {
  int status = -1;
  std::string err;
};

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs $KORVEL_PLAYER with -i first (the configuration file beside the program is
// neither read nor written) and the words given.
PlayerRun runPlayer(const std::string& words, const std::string& environment = "") {
  const char* player = std::getenv("KORVEL_PLAYER");
  EXPECT_NE(player, nullptr) << "KORVEL_PLAYER is not set";
  PlayerRun run;
  if (player == nullptr) return run;
  const std::string err = testFilePath("player.err");
  const std::string command = environment + std::string(player) + " -i " + words + " >/dev/null 2>" + err;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = readText(err);
  return run;
}

struct Line {
  long index;
  double sincePass, audio;
  int dropped;
  std::string crc;
};

std::vector<Line> readLog(const std::string& path) {
  std::vector<Line> lines;
  std::istringstream in(readText(path));
  for (std::string row; std::getline(in, row);) {
    std::istringstream f(row);
    Line l;
    f >> l.index >> l.sincePass >> l.audio >> l.dropped >> l.crc;
    EXPECT_FALSE(f.fail()) << row;
    EXPECT_EQ(l.crc.size(), 8u) << row;
    lines.push_back(l);
  }
  return lines;
}

struct ContainerRun {
  const char* container;
  bool sound;
};

class PlayerBinary : public ::testing::TestWithParam<ContainerRun> {};

TEST_P(PlayerBinary, PlaysTheMovieToItsEndWithOneLogLinePerFrame) {
  const ContainerRun c = GetParam();
  const std::string movie = testFilePath(std::string("demo.") + c.container);
  const ToolRun made = runToolWords("demo " + movie + " --seconds 1 --container " + c.container);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string logPath = testFilePath("present.log");
  const PlayerRun run = runPlayer(movie + " -np -nl" + (c.sound ? "" : " -ns") + " --present-log " + logPath);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<Line> lines = readLog(logPath);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].index, -1);
  EXPECT_LT(lines[0].sincePass, 0);
  // Every frame once, in order; with sound a late frame may be dropped, and then the log
  // counts it. The last frame is never dropped.
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].audio < 0, !c.sound) << "frame " << lines[i].index;
    if (i > 1) {
      EXPECT_GT(lines[i].index, lines[i - 1].index);
    }
  }
  EXPECT_EQ(lines[1].index, 0);
  EXPECT_EQ(lines.back().index, 59);
  const int dropped = lines.back().dropped;
  if (!c.sound) {
    EXPECT_EQ(dropped, 0);
  }
  EXPECT_EQ(static_cast<int>(lines.size()) - 1 + dropped, 60);
}

INSTANTIATE_TEST_SUITE_P(Containers, PlayerBinary,
                         ::testing::Values(ContainerRun{"qem", true}, ContainerRun{"gor", true},
                                           ContainerRun{"lub", true}, ContainerRun{"qem", false},
                                           ContainerRun{"gor", false}, ContainerRun{"lub", false}),
                         [](const auto& info) {
                           return std::string(info.param.container) + (info.param.sound ? "_sound" : "_silent");
                         });

TEST(PlayerBinaryBenchmark, ReportsAfterFiveHundredFramesOfALongerMovie) {
  const std::string movie = testFilePath("bench.lub");
  const ToolRun made = runToolWords("demo " + movie + " --seconds 10");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string logPath = testFilePath("bench.log");
  const PlayerRun run = runPlayer(movie + " -np -nl -c --present-log " + logPath);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("500フレームのベンチマーク結果"), std::string::npos) << run.err;
  const std::vector<Line> lines = readLog(logPath);
  ASSERT_EQ(lines.size(), 501u);
  EXPECT_EQ(lines.back().index, 499);
  EXPECT_EQ(lines.back().dropped, 0);
}

// With no display at all (no video driver asked for, no DISPLAY) the window is headless:
// it never gains focus, so the program counts as active once it is shown and plays. No
// key could end the preview pause there, so without -np the player says so and plays as
// with it; and it prints no complaints of libraries looking for a display (the Wayland
// library's about XDG_RUNTIME_DIR), neither while playing nor for a message box.
TEST(PlayerBinary, PlaysWithoutAnyDisplay) {
  const std::string movie = testFilePath("headless.gor");
  const ToolRun made = runToolWords("demo " + movie + " --seconds 1 --container gor");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string logPath = testFilePath("headless.log");
  const std::string noDisplay =
      "timeout 60 env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ";
  for (const char* pause : {"-np", ""}) {
    SCOPED_TRACE(pause);
    const PlayerRun run = runPlayer(movie + " " + pause + " -nl -ns --present-log " + logPath, noDisplay);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Line> lines = readLog(logPath);
    ASSERT_EQ(lines.size(), 61u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].index, static_cast<long>(i) - 1);
    EXPECT_EQ(run.err, *pause ? "" : "korvel: the preview pause needs a display (or -np); playing without it\n");
  }
  const PlayerRun failed = runPlayer(testFilePath("no-such.gor") + " -nl", noDisplay);
  EXPECT_NE(failed.err.find("KORVEL: file open error"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.err.find("XDG_RUNTIME_DIR"), std::string::npos) << failed.err;
}

// With no sound device the playback fails with the sound's message, and standard error
// then says how to play the movie anyway.
TEST(PlayerBinary, NoSoundDevicePointsToPlayingWithoutSound) {
  const std::string movie = testFilePath("nosound.lub");
  const ToolRun made = runToolWords("demo " + movie + " --seconds 1");
  ASSERT_EQ(made.status, 0) << made.err;
  const PlayerRun run = runPlayer(movie + " -np -nl", "KORVEL_NO_MESSAGE_BOX=1 SDL_AUDIODRIVER=no-such-driver ");
  const std::size_t message = run.err.find("KORVEL: error DirectSoundCreate\n");
  const std::size_t hint = run.err.find("-ns plays the movie without sound");
  ASSERT_NE(message, std::string::npos) << run.err;
  ASSERT_NE(hint, std::string::npos) << run.err;
  EXPECT_LT(message, hint);
  const PlayerRun silent = runPlayer(movie + " -np -nl -ns", "KORVEL_NO_MESSAGE_BOX=1 SDL_AUDIODRIVER=no-such-driver ");
  EXPECT_EQ(silent.err, "");
}


// The exit status and what standard error says, for each way a run can end: 1 when the
// command line is rejected or the last movie tried could not be played, 0 otherwise.
// Every refusal comes at once (the run is limited to 20 s, a FIFO would block for ever).
TEST(PlayerBinary, ExitStatusAndReasonForEachOutcome) {
  const std::string good = testFilePath("status.gor");
  ASSERT_EQ(runToolWords("demo " + good + " --seconds 1 --container gor").status, 0);
  const std::string damaged = testFilePath("status-damaged.qem");
  std::ofstream(damaged) << "QEMF and nothing that a header holds";
  const std::string missing = testFilePath("status-missing.qem");
  std::remove(missing.c_str());
  const std::string fifo = testFilePath("status-fifo.qem");
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = testFilePath("status-folder");
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    std::string words;
    int status;
    std::vector<std::string> errLines;  // each found on standard error
  } cases[] = {
      {"good movie", good + " -np -nl -ns", 0, {}},
      {"missing file", missing, 1,
       {"file open error: " + missing + ": No such file or directory", "KORVEL: file open error"}},
      {"damaged movie", damaged, 1, {"KORVEL: header read error"}},
      {"FIFO", fifo, 1, {"file open error: " + fifo + ": a FIFO (pipe), not a regular file"}},
      {"device", "/dev/zero", 1, {"file open error: /dev/zero: a character device, not a regular file"}},
      {"directory", folder, 1, {"file open error: " + folder + ": a directory, not a regular file"}},
      {"unknown option", good + " -zz", 1, {"KORVEL: bad command line"}},
      {"unknown long option", good + " --no-such-option", 1, {"KORVEL: bad command line"}},
      {"screen too wide", good + " -np -nl -ns -s7681,4320", 1,
       {"screen size 7681 x 4320 is larger than 7680 x 4320 (set by the command line)",
        "KORVEL: DirectDraw SetDisplayMode error"}},
      {"screen too high", good + " -np -nl -ns -s640,4321", 1,
       {"screen size 640 x 4321 is larger than 7680 x 4320 (set by the command line)"}},
      {"largest screen", good + " -np -nl -ns -s7680,4320", 0, {}},
      {"present log that cannot be written", good + " -np -nl -ns --present-log /dev/full", 1,
       {"korvel: cannot write /dev/full: No space left on device"}},
      {"present log in a missing folder", good + " -np -nl -ns --present-log " + missing + "/log", 1,
       {"korvel: cannot write " + missing + "/log: No such file or directory"}},
  };
  for (const auto& c : cases) {
    const PlayerRun run = runPlayer(c.words, "timeout 20 ");
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    for (const std::string& line : c.errLines) {
      EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << c.name << ": no line '" << line << "' in\n" << run.err;
    }
    if (c.errLines.empty()) {
      EXPECT_EQ(run.err, "") << c.name;
    }
  }
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace korvel::test

// Every korvel-tool command that writes files, on a disk that fills up: the limit on the
// size of the files a process may write (ulimit -f, with SIGXFSZ ignored so that the
// write fails with EFBIG) stops each one part way. The command must say which file and
// why, exit 1 and leave nothing behind: no output file and no temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/tool_run.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::ToolRun;

// 8 blocks: 4 KiB where a block is 512 bytes (sh), 8 KiB where it is 1024 (bash).
const char kLimited[] = "trap '' XFSZ; ulimit -f 8; ";
constexpr uintmax_t kLimitBytes = 8 * 1024;

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// The largest file at path (a file, or a folder of files).
uintmax_t largestFile(const fs::path& path) {
  if (!fs::is_directory(path)) return fs::file_size(path);
  uintmax_t largest = 0;
  for (const auto& e : fs::directory_iterator(path)) largest = std::max(largest, fs::file_size(e.path()));
  return largest;
}

TEST(FullDisk, EveryCommandLeavesNoOutputAndSaysWhy) {
  const fs::path inputs = test::testFilePath("full-disk-in");
  fs::create_directories(inputs);
  const std::string movie = (inputs / "demo.lub").string();
  ASSERT_EQ(runTool({"demo", movie, "--seconds", "1"}).status, 0);
  const std::string pictures = (inputs / "frames.rgb565").string();
  ASSERT_EQ(runTool({"frames", movie, pictures}).status, 0);
  const std::string wav = (inputs / "sound.wav").string();
  ASSERT_EQ(runTool({"audio", movie, wav}).status, 0);
  // Pictures of noise, so that each PNG file is larger than the limit as well.
  const std::string noise = (inputs / "noise.rgb565").string();
  {
    std::ofstream f(noise, std::ios::binary);
    uint32_t x = 12345;
    for (int i = 0; i < 3 * 64 * 64 * 2; ++i) {
      x = x * 1103515245u + 12345u;
      f.put(static_cast<char>(x >> 24));
    }
  }
  const std::string noisy = (inputs / "noise.qem").string();
  ASSERT_EQ(runTool({"encode", "--container", "qem", "--codec", "raw", "--size", "64x64", noise, noisy}).status, 0);

  const struct {
    const char* name;
    std::vector<std::string> args;  // OUT stands for the output's path
  } cases[] = {
      {"frames", {"frames", movie, "OUT"}},
      {"audio", {"audio", movie, "OUT"}},
      {"export y4m", {"export", movie, "--y4m", "OUT"}},
      {"export rgb", {"export", movie, "--rgb", "OUT"}},
      {"export wav", {"export", movie, "--wav", "OUT"}},
      {"export png", {"export", noisy, "--png", "OUT"}},
      {"export preview", {"export", noisy, "--preview", "OUT"}},
      {"encode", {"encode", "--audio", wav, pictures, "OUT"}},
      {"demo", {"demo", "OUT"}},
      {"icon", {"icon", "1024", "OUT"}},
  };
  for (const auto& c : cases) {
    const fs::path outDir = test::testFilePath(std::string("full-disk-out-") + c.name);
    fs::remove_all(outDir);
    fs::create_directories(outDir);
    const fs::path out = outDir / "result";
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "OUT") a = out.string();
    }
    // Without the limit the output is larger than the limit, so the limit stops it.
    ToolRun run = runTool(args);
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.err;
    ASSERT_GT(largestFile(out), kLimitBytes) << c.name;
    fs::remove_all(out);

    run = runTool(args, kLimited);
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot write " + out.string()), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_EQ(entries(outDir), std::vector<std::string>{}) << c.name;
    fs::remove_all(outDir);
  }
}

}  // namespace
}  // namespace korvel

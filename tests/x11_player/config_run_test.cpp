// The configuration file around whole runs of the player, headless: read at the start
// unless -i comes first, written at the end, untouched by a rejected command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player_session.h"

namespace korvel::test {
namespace {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The picture the movie's first frame leaves on the screen, from the present log.
std::string firstFrameCrc(const PlayerSession& s) {
  const std::vector<PresentLine> log = s.log();
  return log.size() > 1 ? log[1].crc : std::string();
}

// -i as the first argument keeps the file from being read (the picture is the default
// one, not the file's zoom 3) and from being written; anywhere else it changes nothing.
TEST(ConfigRunTest, LeadingIgnoreOptionLeavesTheFileAlone) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl"}, false));
  ASSERT_EQ(s.wait(), 0);
  const std::string defaultPicture = firstFrameCrc(s);
  ASSERT_FALSE(defaultPicture.empty());

  struct Case {
    std::vector<std::string> args;
    bool ignored;
  };
  const Case cases[] = {
      {{"-i", "-np", "-nl", s.movie("a.gor")}, true},
      {{"-I", "-np", "-nl", s.movie("a.gor")}, true},
      {{s.movie("a.gor"), "-i", "-np", "-nl"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    s.writeConfig({{"SIZE", "3"}, {"FILE_PATH", "/elsewhere/x.gor"}});
    const std::string before = bytesOf(s.configPath());
    ASSERT_TRUE(s.start(c.args, false));
    EXPECT_EQ(s.wait(), 0);
    if (c.ignored) {
      EXPECT_EQ(firstFrameCrc(s), defaultPicture);
      EXPECT_EQ(bytesOf(s.configPath()), before);
    } else {
      EXPECT_NE(firstFrameCrc(s), defaultPicture);
      EXPECT_EQ(s.readConfig()["SIZE"], "3");
      EXPECT_EQ(s.readConfig()["FILE_PATH"], s.movie("a.gor"));
    }
  }
}

// A rejected command line says so, shows no window and writes no configuration, whether
// or not a file exists.
TEST(ConfigRunTest, RejectedCommandLineWritesNothing) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  const std::vector<std::vector<std::string>> rejected = {
      {"-x"},
      {s.movie("a.gor"), s.movie("b.gor")},
      {"-delay3", s.movie("a.gor")},
      {"--no-such-option", s.movie("a.gor")},
  };
  for (bool withFile : {false, true}) {
    for (const std::vector<std::string>& args : rejected) {
      SCOPED_TRACE(args.front() + (withFile ? " with a file" : " without a file"));
      std::filesystem::remove(s.configPath());
      if (withFile) s.writeConfig({{"SIZE", "3"}});
      const std::string before = bytesOf(s.configPath());
      ASSERT_TRUE(s.start(args, false));
      EXPECT_EQ(s.wait(), 1);
      EXPECT_NE(s.errorText().find("KORVEL: bad command line\n"), std::string::npos)
          << s.errorText();
      EXPECT_TRUE(s.log().empty());
      EXPECT_EQ(std::filesystem::exists(s.configPath()), withFile);
      EXPECT_EQ(bytesOf(s.configPath()), before);
    }
  }
}

}  // namespace
}  // namespace korvel::test

// The configuration file around whole runs of the player, headless: read at the start
// unless -i comes first, written at the end, untouched by a rejected command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "player_session.h"

namespace korvel::test {
namespace {

std::string fileText(const std::string& path) {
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
    const std::string before = fileText(s.configPath());
    ASSERT_TRUE(s.start(c.args, false));
    EXPECT_EQ(s.wait(), 0);
    if (c.ignored) {
      EXPECT_EQ(firstFrameCrc(s), defaultPicture);
      EXPECT_EQ(fileText(s.configPath()), before);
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
  struct Rejected {
    std::vector<std::string> args;
    std::string culprit;  // the argument stderr names
  };
  const std::vector<Rejected> rejected = {
      {{"-x"}, "-x"},
      {{s.movie("a.gor"), "-np", "-x", s.movie("b.gor")}, "-x"},
      {{"-delay3", s.movie("a.gor")}, "-delay3"},
      {{"-s", "800,600", s.movie("a.gor")}, "-s"},
      {{"--no-such-option", s.movie("a.gor")}, "--no-such-option"},
  };
  for (bool withFile : {false, true}) {
    for (const auto& [args, culprit] : rejected) {
      SCOPED_TRACE(args.front() + (withFile ? " with a file" : " without a file"));
      std::filesystem::remove(s.configPath());
      if (withFile) s.writeConfig({{"SIZE", "3"}});
      const std::string before = fileText(s.configPath());
      ASSERT_TRUE(s.start(args, false));
      EXPECT_EQ(s.wait(), 1);
      EXPECT_NE(s.errorText().find("KORVEL: bad command line\n"), std::string::npos)
          << s.errorText();
      EXPECT_NE(s.errorText().find("cannot read the option '" + culprit + "' (korvel --help"), std::string::npos)
          << s.errorText();
      EXPECT_TRUE(s.log().empty());
      EXPECT_EQ(std::filesystem::exists(s.configPath()), withFile);
      EXPECT_EQ(fileText(s.configPath()), before);
    }
  }
}

// --help shows the options as the parser reads them: the size as one word.
TEST(ConfigRunTest, HelpShowsTheSizeOptionAsItIsRead) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  ASSERT_TRUE(s.start({"--help"}, false));
  EXPECT_EQ(s.wait(), 0);
  std::ifstream in(s.file("stdout.txt"));
  const std::string help((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(help.find("-sW,H      display size, e.g. -s800,600"), std::string::npos) << help;
  EXPECT_NE(help.find("[MOVIE...]"), std::string::npos) << help;
  EXPECT_NE(help.find("~/.config/korvel/.korvel"), std::string::npos) << help;
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-s800,600", "-np", "-nl"}, false));
  EXPECT_EQ(s.wait(), 0) << s.errorText();
  EXPECT_EQ(s.readConfig()["SCREEN_X"], "800");
}

// Without a file beside the player the settings go to the user's own folder
// ($XDG_CONFIG_HOME/korvel/.korvel), never beside the program; with one there, they stay
// there. A file beside it that cannot be written is read and left alone (only a user
// other than root can see that here).
TEST(ConfigRunTest, BesideTheProgramOnlyWhenAFileIsThere) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  std::filesystem::remove(s.configPath());
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl", "-w"}, false));
  EXPECT_EQ(s.wait(), 0) << s.errorText();
  EXPECT_FALSE(std::filesystem::exists(s.configPath()));
  EXPECT_NE(fileText(s.userConfigPath()).find("SIZE     = WIDE\r\n"), std::string::npos);

  // The next run reads it there: -w is not given again.
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl", "-9"}, false));
  EXPECT_EQ(s.wait(), 0);
  const std::string user = fileText(s.userConfigPath());
  EXPECT_NE(user.find("SIZE     = WIDE\r\n"), std::string::npos);
  EXPECT_NE(user.find("EFFECT   = 9\r\n"), std::string::npos);

  s.writeConfig({{"SIZE", "3"}});
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl"}, false));
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(s.readConfig()["SIZE"], "3");
  EXPECT_EQ(s.readConfig()["FILE_PATH"], s.movie("a.gor"));
  EXPECT_EQ(fileText(s.userConfigPath()), user);

  if (::geteuid() == 0) return;  // root may write any file
  s.writeConfig({{"SIZE", "3"}, {"OVERLAY", "ON"}});
  std::filesystem::permissions(s.configPath(), std::filesystem::perms::owner_read);
  const std::string portable = fileText(s.configPath());
  ASSERT_TRUE(s.start({s.movie("a.gor"), "-np", "-nl", "-4"}, false));
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(fileText(s.configPath()), portable);
  EXPECT_NE(s.errorText().find("cannot be written"), std::string::npos) << s.errorText();
  const std::string mine = fileText(s.userConfigPath());
  EXPECT_NE(mine.find("OVERLAY  = ON\r\n"), std::string::npos);  // read from beside the player
  EXPECT_NE(mine.find("EFFECT   = 4\r\n"), std::string::npos);
}

// Several movies on the command line play in turn, each from its preview line in the
// present log; a failure stops the rest.
TEST(ConfigRunTest, SeveralMoviesPlayInTurn) {
  PlayerSession s(false);
  ASSERT_TRUE(s.ready()) << s.reason();
  ASSERT_TRUE(s.start({s.movie("a.gor"), s.movie("b.gor"), "-np", "-nl", s.movie("c.gor")}, false));
  EXPECT_EQ(s.wait(), 0) << s.errorText();
  const std::vector<std::vector<long>> playbacks = playbacksOf(s.log());
  ASSERT_EQ(playbacks.size(), 3u);
  EXPECT_EQ(playbacks[0].size(), 11u);
  EXPECT_EQ(playbacks[1].size(), 16u);
  EXPECT_EQ(playbacks[2].size(), 21u);
  EXPECT_EQ(s.readConfig()["FILE_PATH"], s.movie("c.gor"));

  ASSERT_TRUE(s.start({s.movie("a.gor"), s.movie("missing.gor"), s.movie("c.gor"), "-np", "-nl"}, false));
  s.wait();
  EXPECT_EQ(playbacksOf(s.log()).size(), 1u);
  EXPECT_NE(s.errorText().find("file open error"), std::string::npos) << s.errorText();
  EXPECT_EQ(s.readConfig()["FILE_PATH"], s.movie("missing.gor"));
}

}  // namespace
}  // namespace korvel::test

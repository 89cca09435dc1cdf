/*
 * Checks how the player's words become PlayerSettings and a movie path, whether they come as one
 * text or as a list of arguments. One table of rows drives both forms: a row names the change it
 * makes to fresh default settings, and the parser's result must match it. Smaller tests with cases
 * of their own cover what a row cannot show: blanks inside an argument, several movies in one run,
 * paths at the limit of the buffer, the separate look for -i, and the sorting of double-dash
 * options from the player's own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/command_line.h"
#include "support/settings_compare.h"

namespace korvel {
namespace {

using Change = std::function<void(PlayerSettings&)>;

// One row of the option table. A grid option names a square and the expected gridSide is its root:
// -16 gives 4 and -36 gives 6, while -6 and -164 are refused. In a refused row change and path are
// filler, since the tests return before they look at them.
struct LineCase {
  const char* text;
  // Compared for equality with the parser's return value, so it must be exactly 1 or 0.
  int accepted;
  Change change;       // applied to the defaults gives the expected settings
  const char* path;    // expected currentPath when accepted
};

// Expects the defaults untouched. An accepted option can have it too: -delay0 asks for the delay
// that is already the default.
const Change kNothing = [](PlayerSettings&) {};

// Every row of the option table, its spellings and the forms around it that are refused.
const LineCase kLineCases[] = {
    {"", 1, kNothing, ""},
    {" \t  ", 1, kNothing, ""},
    {"-i", 1, kNothing, ""},
    {"-I movie.qem", 1, kNothing, "movie.qem"},
    {"-w", 1, [](PlayerSettings& s) { s.wide = 1; }, ""},
    {"-W", 1, [](PlayerSettings& s) { s.wide = 1; }, ""},
    // -wait only asks for the pause between copies; it does not select the stretched size.
    {"-wait", 1, [](PlayerSettings& s) { s.bltWait = 1; }, ""},
    {"-Wait", 1, [](PlayerSettings& s) { s.bltWait = 1; }, ""},
    {"-WAIT", 0, kNothing, ""},
    {"-wa", 0, kNothing, ""},
    {"-waits", 0, kNothing, ""},
    {"-o", 1, [](PlayerSettings& s) { s.overlay = 1; }, ""},
    {"-O", 1, [](PlayerSettings& s) { s.overlay = 1; }, ""},
    {"-d", 1, [](PlayerSettings& s) { s.scale = 2; }, ""},
    {"-D", 1, [](PlayerSettings& s) { s.scale = 2; }, ""},
    {"-d3", 1, [](PlayerSettings& s) { s.scale = 3; }, ""},
    {"-d10", 1, [](PlayerSettings& s) { s.scale = 10; }, ""},
    {"-d0", 1, [](PlayerSettings& s) { s.scale = 0; }, ""},
    {"-d2147483647", 1, [](PlayerSettings& s) { s.scale = 2147483647; }, ""},
    {"-d2147483648", 0, kNothing, ""},
    {"-d99999999999999999999", 0, kNothing, ""},
    {"-d3x", 0, kNothing, ""},
    {"-d-3", 0, kNothing, ""},
    {"-d+3", 0, kNothing, ""},
    {"-drop", 1, [](PlayerSettings& s) { s.showPlayRate = 1; }, ""},
    {"-Drop", 1, [](PlayerSettings& s) { s.showPlayRate = 1; }, ""},
    {"-DROP", 0, kNothing, ""},
    {"-dro", 0, kNothing, ""},
    {"-delay0", 1, kNothing, ""},
    {"-delay1", 1, [](PlayerSettings& s) { s.cascade = 1; }, ""},
    {"-delay2", 1, [](PlayerSettings& s) { s.cascade = 2; }, ""},
    {"-Delay2", 1, [](PlayerSettings& s) { s.cascade = 2; }, ""},
    {"-delay3", 0, kNothing, ""},
    {"-delay12", 0, kNothing, ""},
    {"-delay-1", 0, kNothing, ""},
    {"-delay 1", 0, kNothing, ""},
    {"-delay", 0, kNothing, ""},
    {"-c", 1, [](PlayerSettings& s) { s.benchMode = 1; }, ""},
    {"-C", 1, [](PlayerSettings& s) { s.benchMode = 1; }, ""},
    {"-l", 1, [](PlayerSettings& s) { s.afterPlay = kAfterPlayLoop; }, ""},
    {"-L", 1, [](PlayerSettings& s) { s.afterPlay = kAfterPlayLoop; }, ""},
    {"-NTSC", 1, [](PlayerSettings& s) { s.ntsc = 1; }, ""},
    {"-ntsc", 0, kNothing, ""},
    {"-nTSC", 0, kNothing, ""},
    {"-Ntsc", 0, kNothing, ""},
    {"-NTSCX", 0, kNothing, ""},
    {"-nl", 1, [](PlayerSettings& s) { s.afterPlay = kAfterPlayEnd; }, ""},
    {"-NL", 1, [](PlayerSettings& s) { s.afterPlay = kAfterPlayEnd; }, ""},
    {"-np", 1, [](PlayerSettings& s) { s.noPause = 1; }, ""},
    {"-nP", 1, [](PlayerSettings& s) { s.noPause = 1; }, ""},
    {"-ns", 1, [](PlayerSettings& s) { s.sound = 0; }, ""},
    {"-Ns", 1, [](PlayerSettings& s) { s.sound = 0; }, ""},
    {"-n", 0, kNothing, ""},
    {"-nx", 0, kNothing, ""},
    {"-nps", 0, kNothing, ""},
    {"-runo", 1, [](PlayerSettings& s) { s.runo = 1; }, ""},
    {"-Runo", 0, kNothing, ""},
    {"-ruNo", 0, kNothing, ""},
    {"-run", 0, kNothing, ""},
    {"-4", 1, [](PlayerSettings& s) { s.gridSide = 2; }, ""},
    {"-9", 1, [](PlayerSettings& s) { s.gridSide = 3; }, ""},
    {"-16", 1, [](PlayerSettings& s) { s.gridSide = 4; }, ""},
    {"-25", 1, [](PlayerSettings& s) { s.gridSide = 5; }, ""},
    {"-36", 1, [](PlayerSettings& s) { s.gridSide = 6; }, ""},
    {"-1", 0, kNothing, ""},
    {"-6", 0, kNothing, ""},
    {"-2", 0, kNothing, ""},
    {"-164", 0, kNothing, ""},
    {"-s800,600", 1, [](PlayerSettings& s) { s.screenWidth = 800; s.screenHeight = 600; }, ""},
    {"-S1,2", 1, [](PlayerSettings& s) { s.screenWidth = 1; s.screenHeight = 2; }, ""},
    {"-s0,0", 1, [](PlayerSettings& s) { s.screenWidth = 0; s.screenHeight = 0; }, ""},
    {"-s 800,600", 0, kNothing, ""},
    {"-s800 ,600", 0, kNothing, ""},
    {"-s800, 600", 0, kNothing, ""},  // the height must follow the "," directly
    {"-s800,", 0, kNothing, ""},
    {"-s,600", 0, kNothing, ""},
    {"-s800", 0, kNothing, ""},
    {"-s800x600", 0, kNothing, ""},
    {"-s800,600,1", 0, kNothing, ""},
    {"-s4294967296,600", 0, kNothing, ""},
    {"-s800,2147483648", 0, kNothing, ""},
    {"-", 0, kNothing, ""},
    {"- movie.qem", 0, kNothing, ""},
    {"-x", 0, kNothing, ""},
    {"-ww", 0, kNothing, ""},
    {"-oo", 0, kNothing, ""},
    // Several tokens: applied from left to right, a later one wins.
    {"-s800,600 -4 movie.qem",
     1, [](PlayerSettings& s) { s.screenWidth = 800; s.screenHeight = 600; s.gridSide = 2; },
     "movie.qem"},
    {"-4 -9", 1, [](PlayerSettings& s) { s.gridSide = 3; }, ""},
    {"-NTSC -runo", 1, [](PlayerSettings& s) { s.runo = 1; }, ""},
    {"-runo\t-NTSC", 1, [](PlayerSettings& s) { s.ntsc = 1; }, ""},
    {"-np -ns -nl",
     1, [](PlayerSettings& s) { s.noPause = 1; s.sound = 0; s.afterPlay = kAfterPlayEnd; }, ""},
    {"-w -d3", 1, [](PlayerSettings& s) { s.wide = 1; s.scale = 3; }, ""},
    {"  /m/a.lub\t -c ", 1, [](PlayerSettings& s) { s.benchMode = 1; }, "/m/a.lub"},
    {"a.qem -i", 1, kNothing, "a.qem"},
    {"\"q.qem\"", 1, kNothing, "\"q.qem\""},
    {"a.qem b.qem", 0, kNothing, ""},
    {"\"my movie.qem\"", 0, kNothing, ""},
    {"-4 -x -9", 0, kNothing, ""},
};

// GoogleTest finds this by the type's namespace and calls it to print a row. Without it a failing
// row would be shown as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CommandLineText : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineText, AppliesTheOptionTable) {
  const LineCase& c = GetParam();
  PlayerSettings got;
  // Zeroed, so a text that names no movie must leave "" here, whether the parser writes the buffer
  // or not.
  char path[kPathBytes] = {};
  ASSERT_EQ(parseCommandLine(c.text, got, path), c.accepted) << '"' << c.text << '"';
  // What a refused text leaves in the settings and the buffer is not fixed by this test.
  if (!c.accepted) return;
  PlayerSettings want;
  // The change starts from defaults, so it must name each field that ends up different. For "-NTSC
  // -runo" it sets runo alone, which means the later option has to clear ntsc again.
  c.change(want);
  EXPECT_TRUE(sameSettings(got, want)) << '"' << c.text << '"';
  EXPECT_STREQ(path, c.path) << '"' << c.text << '"';
}

// The rows have no names of their own here: a test's name ends in the row's index from 0, so a row
// put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineText, ::testing::ValuesIn(kLineCases));

// Splits a text at blanks, the way a shell hands the same tokens over one by one.
std::vector<std::string> tokensOf(const char* text) {
  std::vector<std::string> tokens;
  // Reading with >> skips runs of blanks and those at either end, so " \t  " gives no tokens and
  // "-delay 1" gives two.
  std::istringstream in(text);
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

// A fixture of its own, because this form runs on fewer rows than the text form does.
class CommandLineArguments : public ::testing::TestWithParam<LineCase> {};

// The same tokens handed over one by one as arguments give the same result.
TEST_P(CommandLineArguments, AgreesWithTheTextForm) {
  const LineCase& c = GetParam();
  PlayerSettings got;
  char path[kPathBytes] = {};
  const std::vector<std::string> args = tokensOf(c.text);
  // The same answer is expected even where the split changes what the parser sees: "-s800, 600"
  // arrives as "-s800," and "600", and is refused as the whole text is.
  ASSERT_EQ(parseArguments(args, got, path), c.accepted) << '"' << c.text << '"';
  if (!c.accepted) return;
  PlayerSettings want;
  c.change(want);
  EXPECT_TRUE(sameSettings(got, want)) << '"' << c.text << '"';
  EXPECT_STREQ(path, c.path);
}

// Quotes mean nothing to the argument form (the shell has already removed them).
std::vector<LineCase> casesWithoutQuotes() {
  std::vector<LineCase> cases;
  for (const LineCase& c : kLineCases) {
    // Leaves out two rows. A shell would hand over "my movie.qem" in quotes as one argument
    // without them, but tokensOf would cut it at the blank and keep the quotes.
    if (std::string(c.text).find('"') == std::string::npos) cases.push_back(c);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineArguments, ::testing::ValuesIn(casesWithoutQuotes()));

// Here the two forms part: "-np -ns" is two options as a text but a refused single argument, and
// the blank in "/movies/my movie.qem" belongs to the path. Arguments that are empty or all blanks
// are passed over.
TEST(CommandLineArgumentsTest, AnArgumentIsOneTokenBlanksIncluded) {
  struct Case {
    std::vector<std::string> args;
    int accepted;
    const char* path;
  };
  const Case cases[] = {
      {{"/movies/my movie.qem"}, 1, "/movies/my movie.qem"},
      {{"-np", "", "  ", "/a b/c.gor"}, 1, "/a b/c.gor"},
      {{"-np -ns"}, 0, ""},     // two options in one argument
      {{"-np "}, 0, ""},        // an option fills its argument exactly
      {{"-d\t"}, 0, ""},
      {{"-delay 1"}, 0, ""},
      {{"a.qem", "b c.qem"}, 0, ""},
      {{}, 1, ""},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    char path[kPathBytes] = {};
    // The last row has no arguments, so args[0] must not be read for the message.
    EXPECT_EQ(parseArguments(c.args, s, path), c.accepted) << (c.args.empty() ? "" : c.args[0]);
    if (c.accepted) {
      EXPECT_STREQ(path, c.path);
    }
  }
}

// Several movies for a run that plays them in turn: every path in order, the first one
// in the path buffer too, options anywhere among them.
TEST(CommandLineArgumentsTest, SeveralMoviesWhenTheCallerTakesThem) {
  struct Case {
    std::vector<std::string> args;
    int accepted;
    // Compared in order and with repeats kept: a movie named twice is expected twice.
    std::vector<std::string> paths;
  };
  // One character more than the buffer holds beside its ending null. It comes as the second movie,
  // so the limit is shown to hold for paths that go to the list as well as for the first.
  const std::string tooLong(kPathBytes, 'p');
  const Case cases[] = {
      {{"a.qem", "-np", "b c.gor", "-4", "/x/c.lub"}, 1, {"a.qem", "b c.gor", "/x/c.lub"}},
      {{"-i", "a.qem"}, 1, {"a.qem"}},
      {{"-np"}, 1, {}},
      {{"a.qem", "a.qem"}, 1, {"a.qem", "a.qem"}},
      {{"a.qem", "-x", "b.qem"}, 0, {}},
      {{"a.qem", tooLong}, 0, {}},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    char path[kPathBytes] = {};
    std::vector<std::string> paths;
    // The fourth argument is what allows a second path. Without it the parser refuses two movies,
    // as the "a.qem", "b c.qem" row of the test above expects.
    EXPECT_EQ(parseArguments(c.args, s, path, &paths), c.accepted) << c.args.size() << " arguments";
    if (!c.accepted) continue;
    EXPECT_EQ(paths, c.paths);
    EXPECT_STREQ(path, c.paths.empty() ? "" : c.paths.front().c_str());
    // Picks out the first row, the one with five arguments. Its -4 stands after two movies and
    // must still take effect.
    if (c.args.size() == 5) {
      EXPECT_EQ(s.gridSide, 2);
    }
  }
}

// The longest path that fits has kPathBytes - 1 characters, since the ending null takes the last
// byte. One character more is refused, not cut short.
TEST(CommandLineTest, PathsThatDoNotFitTheBufferAreRejected) {
  for (std::size_t length : {std::size_t{kPathBytes - 1}, std::size_t{kPathBytes},
                             std::size_t{kPathBytes * 3}}) {
    const std::string longPath(length, 'p');
    const int fits = length < static_cast<std::size_t>(kPathBytes);
    // A guard after the buffer shows any write past its end.
    struct {
      char path[kPathBytes];
      // Char arrays need no padding between them, so this begins at the byte right after path.
      char guard[16];
    } buffer = {};
    PlayerSettings s;
    EXPECT_EQ(parseCommandLine(("-np " + longPath).c_str(), s, buffer.path), fits) << length;
    // Both forms write to the same buffer, so the guard below covers the two calls and the path
    // compared at the end is the one this call left.
    EXPECT_EQ(parseArguments({"-np", longPath}, s, buffer.path), fits) << length;
    for (char g : buffer.guard) ASSERT_EQ(g, 0);
    if (fits) {
      EXPECT_EQ(std::string(buffer.path), longPath);
    }
  }
}

// The result is 0 when the first token is -i in either case, else 1. The token must match whole,
// so -ix does not count, and an -i after another token comes too late.
TEST(CommandLineTest, NoConfigOptionOnlyAsTheFirstToken) {
  struct Case {
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"-i", 0}, {"-I", 0}, {"  \t-i -np", 0}, {"-i\tmovie.qem", 0},
      {"", 1}, {"   ", 1}, {"-ix", 1}, {"-np -i", 1}, {"movie.qem -i", 1}, {"i", 1}, {"--i", 1},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    EXPECT_EQ(checkNoConfigOption(c.text, s), c.result) << '"' << c.text << '"';
    // The setting must follow the returned value in both directions, so 0 also means that the
    // configuration is not to be saved.
    EXPECT_EQ(s.saveConfig, c.result) << '"' << c.text << '"';
    PlayerSettings a;
    EXPECT_EQ(checkNoConfigArguments(tokensOf(c.text), a), c.result) << '"' << c.text << '"';
    EXPECT_EQ(a.saveConfig, c.result);
  }
  PlayerSettings s;
  // Empty and blank arguments are no tokens, so the third argument is still the first token.
  EXPECT_EQ(checkNoConfigArguments({"", " ", "-I"}, s), 0);
}

// As the ending null counts as a blank, one test tells that an option is over, both before a space
// and at the end of the text. A newline is not a blank, although tokensOf would split at one; the
// tables separate tokens with spaces and tabs.
TEST(CommandLineTest, IsBlankCountsTheEndOfTheText) {
  EXPECT_EQ(isBlank(' '), 1);
  EXPECT_EQ(isBlank('\t'), 1);
  EXPECT_EQ(isBlank('\0'), 1);
  EXPECT_EQ(isBlank('\n'), 0);
  EXPECT_EQ(isBlank('-'), 0);
}

TEST(PortOptionsTest, DoubleDashArgumentsAreTakenOutInOrder) {
  // Names the options that take the next argument as their value when they have no "=".
  const std::vector<std::string> values = {"--present-log"};
  // Seven arguments become two for the player and four options: "/tmp/log" goes with the first
  // --present-log, while "movie.qem" after --help stays with the player because --help is not in
  // values.
  SplitArguments split = splitPortOptions(
      {"-np", "--present-log", "/tmp/log", "--help", "movie.qem", "--present-log=/x", "--v=1"},
      values);
  EXPECT_TRUE(split.ok);
  EXPECT_EQ(split.playerArgs, (std::vector<std::string>{"-np", "movie.qem"}));
  // Stops here on a wrong count, since the lines below index the list.
  ASSERT_EQ(split.portOptions.size(), 4u);
  EXPECT_EQ(split.portOptions[0].name, "--present-log");
  EXPECT_EQ(split.portOptions[0].value, "/tmp/log");
  EXPECT_EQ(split.portOptions[1].name, "--help");
  EXPECT_FALSE(split.portOptions[1].hasValue);
  // With "=" the value comes from the same argument and the next one is left alone.
  EXPECT_EQ(split.portOptions[2].value, "/x");
  EXPECT_EQ(split.portOptions[3].name, "--v");
  EXPECT_TRUE(split.portOptions[3].hasValue);  // the caller refuses a value it did not ask for

  // The value of a value option is never read as a player option or path.
  split = splitPortOptions({"--present-log", "-np"}, values);
  EXPECT_TRUE(split.playerArgs.empty());
  EXPECT_EQ(split.portOptions.at(0).value, "-np");

  // A value option at the very end has nothing to take, which makes the whole split fail.
  split = splitPortOptions({"-np", "--present-log"}, values);
  EXPECT_FALSE(split.ok);
}

}  // namespace
}  // namespace korvel

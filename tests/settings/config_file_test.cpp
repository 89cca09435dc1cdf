/*
 * Checks the life of the .korvel settings file: where it is kept, how its lines are taken apart,
 * what each key does to the settings, and which bytes are written. The tests of place run on two
 * global sets that stand for the file system and are filled anew before each call. The reading
 * tests write exact bytes to a temporary folder and compare the settings that come out with a
 * changed copy of those that went in. The writing tests compare text with golden files and single
 * lines, and the round trips join both halves, showing which settings do not survive the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "settings/config_file.h"
#include "support/settings_compare.h"
#include "support/temp_dir.h"

namespace korvel {
namespace {

// How the system stores FILE_PATH: the path's own UTF-8 bytes on POSIX systems, its code
// page 932 form on Windows; and whether a backslash separates folders.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
// A constant and not a macro, so the expectations for both systems are compiled on each of them.
constexpr bool kWindows = false;
#endif
// "/m/動画 1.qem" as FILE_PATH stores it.
const std::string kStoredMoviePath = kWindows ? "/m/\x93\xae\x89\xe6 1.qem" : "/m/動画 1.qem";

using Change = std::function<void(PlayerSettings&)>;

// Binary mode keeps CR LF and 0x1A as given on Windows too. The stream is a temporary that closes
// at the end of the statement, so the file is complete before a test reads it.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// mismatch and not as an error of its own.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The result keeps its last slash, so a file name can be put straight after it. A path without a
// slash gives "", which leaves such a name relative.
TEST(DirectoryOfTest, CutsAfterTheLastSlash) {
  struct Case {
    const char* path;
    const char* directory;
  };
  const Case cases[] = {
      {"/movies/a.qem", "/movies/"},
      {"/movies/sub/", "/movies/sub/"},
      {"/a.qem", "/"},
      {"a.qem", ""},
      {"", ""},
      // UTF-8 names: no byte of a multibyte character is a '/', and "ソ" (whose code page
      // 932 form ends in the byte of a backslash) is no separator at all.
      {"/動画/ソ表\\x.lub", kWindows ? "/動画/ソ表\\" : "/動画/"},
      {"C:\\movies\\a.qem", kWindows ? "C:\\movies\\" : ""},
      {"/home/ソフト/korvel", "/home/ソフト/"},
  };
  for (const Case& c : cases) {
    // Left unset on purpose of the check: directoryOf has to end the string itself, even when the
    // answer is empty.
    char out[kPathBytes];
    directoryOf(c.path, out);
    EXPECT_STREQ(out, c.directory) << c.path;
  }
  // The full answer "/abcdef/" needs nine bytes. With four the result is the shorter folder "/",
  // not a broken name such as "/ab".
  char small[4];
  directoryOf("/abcdef/g", small, sizeof small);  // never written past its size
  EXPECT_STREQ(small, "/");
}

// The file system the place is chosen on: which files exist and which may be written.
std::set<std::string> existing;
std::set<std::string> writableFiles;
// A plain function can capture nothing, which is why the sets are global. Paths are matched as
// exact strings, so a row must spell a file just as chooseConfigPlace builds it.
bool fakeExists(const char* path) { return existing.count(path) != 0; }
bool fakeWritable(const char* path) { return writableFiles.count(path) != 0; }

// A file beside the program is chosen because it exists: in the first row /usr/bin/.korvel could
// be written but is not there, so it is passed over. The user's folder is XDG_CONFIG_HOME if that
// is an absolute path, else .config under the home folder.
TEST(ConfigPlaceTest, BesideTheProgramOnlyWhenAFileIsThereElseTheUserConfigFolder) {
  // Longer than a path buffer, so the user's folder is dropped and no place is left, where a cut
  // path would name some other folder.
  const std::string deep = "/" + std::string(kPathBytes, 'x');
  struct Case {
    const char* what;
    const char* program;
    const char* xdg;
    const char* home;
    std::set<std::string> exists, writable;
    // Compared in order. With read-only portable settings the list is /opt/k/.korvel and then the
    // user's file, so the old settings are still read though new ones go elsewhere.
    std::vector<std::string> reads;
    // Empty when there is nowhere to save.
    std::string write;
    // True in one row, where the portable file cannot be written and the user's file takes its
    // place. With no user folder to turn to there is no notice.
    bool notice;
  } cases[] = {
      {"an installed program", "/usr/bin/korvel", "/xdg", "/home/u", {}, {"/usr/bin/.korvel"},
       {"/xdg/korvel/.korvel"}, "/xdg/korvel/.korvel", false},
      {"no XDG_CONFIG_HOME", "/usr/bin/korvel", "", "/home/u", {}, {},
       {"/home/u/.config/korvel/.korvel"}, "/home/u/.config/korvel/.korvel", false},
      {"a relative XDG_CONFIG_HOME", "/usr/bin/korvel", "relative", "/home/u", {}, {},
       {"/home/u/.config/korvel/.korvel"}, "/home/u/.config/korvel/.korvel", false},
      {"a portable set-up", "/opt/k/korvel", "/xdg", "/home/u", {"/opt/k/.korvel"}, {"/opt/k/.korvel"},
       {"/opt/k/.korvel"}, "/opt/k/.korvel", false},
      {"read-only portable settings", "/opt/k/korvel", "/xdg", "/home/u", {"/opt/k/.korvel"}, {},
       {"/opt/k/.korvel", "/xdg/korvel/.korvel"}, "/xdg/korvel/.korvel", true},
      {"read-only and no home", "/opt/k/korvel", nullptr, nullptr, {"/opt/k/.korvel"}, {},
       {"/opt/k/.korvel"}, "", false},
      {"no place at all", "/usr/bin/korvel", nullptr, nullptr, {}, {}, {}, "", false},
      {"the program's path unknown", "", "/xdg", nullptr, {}, {}, {"/xdg/korvel/.korvel"}, "/xdg/korvel/.korvel", false},
      {"a user folder too long", "/usr/bin/korvel", deep.c_str(), nullptr, {}, {}, {}, "", false},
  };
  for (const Case& c : cases) {
    // Both sets are replaced, not added to, so no row sees the files of the one before.
    existing = c.exists;
    writableFiles = c.writable;
    const ConfigPlace place = chooseConfigPlace(c.program, c.xdg, c.home, fakeExists, fakeWritable);
    EXPECT_EQ(place.reads, c.reads) << c.what;
    EXPECT_EQ(place.write, c.write) << c.what;
    // Checks whether there is a notice, not how it is worded.
    EXPECT_EQ(!place.notice.empty(), c.notice) << c.what << ": " << place.notice;
  }

  // On the real file system: a folder without a file is never written into.
  TempDir dir;
  // This file is never made: the choice depends on the folder, not on the program being there.
  const std::string program = dir.file("korvel");
  EXPECT_EQ(chooseConfigPlace(program.c_str(), "/xdg", nullptr).write, "/xdg/korvel/.korvel");
  // Creates an empty file and closes it at once. Being there is enough to turn the choice from
  // /xdg to this folder.
  std::ofstream(dir.file(".korvel")) << "";
  EXPECT_EQ(chooseConfigPlace(program.c_str(), "/xdg", nullptr).write, dir.file(".korvel"));
  // This test program's folder holds no file: its settings would go to the user's folder.
  EXPECT_EQ(buildConfigPlace().write.rfind(KORVEL_BINARY_DIR "/tests/", 0), std::string::npos);
}

// The first "=" divides the line, so a later one stays in the value: "/a b/c = d" comes out whole.
// Blanks around that "=" go, but those at the end of the value are kept, and a line that starts
// with a blank is refused.
TEST(ConfigLineTest, SplitsKeyAndValue) {
  struct Case {
    const char* line;
    int result;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"SOUND    = ON", 1, "SOUND", "ON"},
      {"SOUND=ON", 1, "SOUND", "ON"},
      {"SOUND\t=\tON \t", 1, "SOUND", "ON \t"},
      {"FILE_PATH = ", 1, "FILE_PATH", ""},
      {"FILE_PATH = /a b/c = d", 1, "FILE_PATH", "/a b/c = d"},
      {"=5", 1, "", "5"},
      {" SOUND = ON", 0, "", ""},
      {"\tSOUND = ON", 0, "", ""},
      {"SOUND ON", 0, "", ""},
      {"SOUND", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    // Each buffer is as large as a whole line, so either half fits wherever the "=" stands.
    char key[kConfigLineBytes] = {};
    char value[kConfigLineBytes] = {};
    ASSERT_EQ(splitKeyValue(c.line, key, value), c.result) << c.line;
    if (c.result) {
      EXPECT_STREQ(key, c.key);
      EXPECT_STREQ(value, c.value);
    }
  }
  struct Trim {
    const char* line;
    const char* trimmed;
  };
  // At most one character is taken off, a newline or 0x1A: "A\n\n" keeps its first newline, and a
  // CR stays.
  const Trim trims[] = {{"A=1\n", "A=1"}, {"A=1\x1A", "A=1"}, {"A=1", "A=1"}, {"\n", ""},
                        {"A=1\r", "A=1\r"}, {"", ""}, {"A\n\n", "A\n"}};
  for (const Trim& t : trims) {
    char line[kConfigLineBytes];
    // trimLineEnd works in place, so the text is copied out of the literal, which must not be
    // written to.
    std::strcpy(line, t.line);
    trimLineEnd(line);
    EXPECT_STREQ(line, t.trimmed);
  }
}

// A value that is not understood has one of two effects, depending on the key. EFFECT = 2 or LOOP
// = 3 leaves the setting as it was, while SOUND = on or RATE = ntsc counts as any other word and
// switches the setting off.
struct ReadCase {
  const char* name;
  // A string and not a char pointer, since one row holds a null byte and gives its length, 23, by
  // hand. Other rows are measured to the 255-character piece: "LOOP = 1" and 247 blanks fill one
  // exactly, so the "LOOP = 2" behind them starts the next piece and wins.
  std::string file;
  Change change;  // applied to the starting settings gives the expected ones
};

// Prints the short name, as the bytes of some files would be unreadable in a test report.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Every key of the file, the values each one accepts, and what happens to the rest.
const ReadCase kReadCases[] = {
    {"screen", "SCREEN_X = 800\nSCREEN_Y = 600\n",
     [](PlayerSettings& s) { s.screenWidth = 800; s.screenHeight = 600; }},
    {"screen zero and negative", "SCREEN_X = 0\nSCREEN_Y = -5\n", [](PlayerSettings&) {}},
    {"screen atoi prefix", "SCREEN_X =  640px\nSCREEN_Y = +480\n",
     [](PlayerSettings& s) { s.screenWidth = 640; s.screenHeight = 480; }},
    {"screen too large is held", "SCREEN_X = 99999999999\n",
     [](PlayerSettings& s) { s.screenWidth = 2147483647; }},
    {"size wide keeps scale", "SIZE = WIDE\n", [](PlayerSettings& s) { s.wide = 1; }},
    {"size number", "SIZE = 3\n", [](PlayerSettings& s) { s.scale = 3; s.wide = 0; }},
    {"size lower wide", "SIZE = wide\n", [](PlayerSettings&) {}},
    {"size zero", "SIZE = 0\n", [](PlayerSettings&) {}},
    {"size wide then 3", "SIZE = WIDE\nSIZE = 3\n", [](PlayerSettings& s) { s.scale = 3; }},
    {"rate ntsc", "RATE = NTSC\n", [](PlayerSettings& s) { s.ntsc = 1; s.runo = 0; }},
    {"rate runo", "RATE = RUNO\n", [](PlayerSettings& s) { s.ntsc = 0; s.runo = 1; }},
    {"rate lower", "RATE = ntsc\n", [](PlayerSettings& s) { s.ntsc = 0; s.runo = 0; }},
    {"rate normal", "RATE = NORMAL\n", [](PlayerSettings& s) { s.ntsc = 0; s.runo = 0; }},
    {"effect 16", "EFFECT = 16\n", [](PlayerSettings& s) { s.gridSide = 4; }},
    {"effect 36", "EFFECT = 36\n", [](PlayerSettings& s) { s.gridSide = 6; }},
    {"effect 1", "EFFECT = 1\n", [](PlayerSettings& s) { s.gridSide = 1; }},
    {"effect 2", "EFFECT = 2\n", [](PlayerSettings&) {}},
    {"effect 0", "EFFECT = 0\n", [](PlayerSettings&) {}},
    {"delay 2", "DELAY = 2\n", [](PlayerSettings& s) { s.cascade = 2; }},
    {"delay not a number", "DELAY = x\n", [](PlayerSettings& s) { s.cascade = 0; }},
    {"sound on", "SOUND = ON\n", [](PlayerSettings& s) { s.sound = 1; }},
    {"sound lower", "SOUND = on\n", [](PlayerSettings& s) { s.sound = 0; }},
    {"sound with comment", "SOUND = ON # yes\n", [](PlayerSettings& s) { s.sound = 0; }},
    {"sound trailing blank", "SOUND = ON \n", [](PlayerSettings& s) { s.sound = 0; }},
    {"pause on", "PAUSE = ON\n", [](PlayerSettings& s) { s.noPause = 0; }},
    {"pause off", "PAUSE = OFF\n", [](PlayerSettings& s) { s.noPause = 1; }},
    {"loop 1", "LOOP = 1\n", [](PlayerSettings& s) { s.afterPlay = 1; }},
    {"loop 3", "LOOP = 3\n", [](PlayerSettings&) {}},
    {"loop -1", "LOOP = -1\n", [](PlayerSettings&) {}},
    {"loop not a number", "LOOP = END\n", [](PlayerSettings& s) { s.afterPlay = 0; }},
    {"overlay", "OVERLAY = ON\n", [](PlayerSettings& s) { s.overlay = 1; }},
    {"overlay other", "OVERLAY = YES\n", [](PlayerSettings& s) { s.overlay = 0; }},
    {"blt wait", "BLT_WAIT = ON\n", [](PlayerSettings& s) { s.bltWait = 1; }},
    {"blt wait other", "BLT_WAIT = 1\n", [](PlayerSettings& s) { s.bltWait = 0; }},
    {"file path", "FILE_PATH = " + kStoredMoviePath + "\n",
     [](PlayerSettings& s) { std::strcpy(s.filePath, "/m/動画 1.qem"); }},
    // A lone lead byte is no code page 932 text: on Windows no path at all.
    {"file path not in the stored form", "FILE_PATH = /m/\x81\n",
     [](PlayerSettings& s) { std::strcpy(s.filePath, kWindows ? "" : "/m/\x81"); }},
    {"file path empty", "FILE_PATH = \n", [](PlayerSettings& s) { s.filePath[0] = '\0'; }},
    {"no blanks around =", "SOUND=OFF\nLOOP=2\n",
     [](PlayerSettings& s) { s.sound = 0; s.afterPlay = 2; }},
    {"indented lines", " SOUND = OFF\n\tLOOP = 2\n", [](PlayerSettings&) {}},
    {"no =", "SOUND OFF\n", [](PlayerSettings&) {}},
    {"keys in full and with case", "SOUNDS = OFF\nsound = OFF\nSOUN = OFF\n",
     [](PlayerSettings&) {}},
    {"comments", "#SOUND = OFF\n# LOOP = 2\n", [](PlayerSettings&) {}},
    {"later line wins", "LOOP = 1\nLOOP = 2\n", [](PlayerSettings& s) { s.afterPlay = 2; }},
    {"crlf", "SOUND = OFF\r\nSIZE = 4\r\n",
     [](PlayerSettings& s) { s.sound = 0; s.scale = 4; }},
    // A lone CR is part of the value, so the value is no longer "ON".
    {"lone cr", "OVERLAY = ON\rX\n", [](PlayerSettings& s) { s.overlay = 0; }},
    {"no final line end", "LOOP = 2", [](PlayerSettings& s) { s.afterPlay = 2; }},
    {"text ends at 0x1A", std::string("LOOP = 1\n\x1ALOOP = 2\n"),
     [](PlayerSettings& s) { s.afterPlay = 1; }},
    {"0x1A inside a value", std::string("SOUND = ON\x1A\nLOOP = 2\n"),
     [](PlayerSettings& s) { s.sound = 1; }},
    {"nul byte", std::string("LOOP = 2\0junk\nSIZE = 3\n", 23),
     [](PlayerSettings& s) { s.afterPlay = 2; s.scale = 3; }},
    // 300 characters: the first 255 are one line, the rest another.
    {"long line in pieces", "#" + std::string(254, 'x') + "SOUND = OFF" + std::string(34, ' ') + "\n",
     [](PlayerSettings& s) { s.sound = 0; }},
    {"long value cut at the piece", "LOOP = 1" + std::string(247, ' ') + "LOOP = 2\n",
     [](PlayerSettings& s) { s.afterPlay = 2; }},
    {"exactly 255 then crlf", "LOOP = 2" + std::string(247, ' ') + "\r\nSIZE = 2\r\n",
     [](PlayerSettings& s) { s.afterPlay = 2; s.scale = 2; }},
};

class ConfigRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ConfigRead, AppliesTheKeyTable) {
  const ReadCase& c = GetParam();
  TempDir dir;
  writeBytes(dir.file(".korvel"), c.file);
  PlayerSettings got;
  // A path that is not the default tells an empty FILE_PATH, which clears it, from a file without
  // that key, which must leave it alone.
  std::strcpy(got.filePath, "/before");
  // Copied before the file is read, so whatever the row does not change is expected to stay as it
  // was.
  PlayerSettings want = got;
  c.change(want);
  readConfig(dir.file(".korvel").c_str(), got);
  EXPECT_TRUE(sameSettings(got, want));
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigRead, ::testing::ValuesIn(kReadCases));

TEST(ConfigReadTest, MissingFileChangesNothing) {
  PlayerSettings got;
  // Differs from the default 1, so a reader that reset the settings when it found no file would be
  // noticed.
  got.scale = 3;
  const PlayerSettings want = got;
  readConfig("/nonexistent-korvel-dir/.korvel", got);
  EXPECT_TRUE(sameSettings(got, want));
}

// The path is longer than the 255 characters at which other lines are cut, and must still come
// back whole.
TEST(ConfigReadTest, LongFilePathIsReadWholeAndNeverSplitIntoKeys) {
  // A path longer than one piece whose later part looks like a setting line.
  const std::string path = std::string("/").append(300, 'd') + "/SOUND = OFF/" + std::string(20, 'e');
  // Too long for the path buffer even without its ending null.
  const std::string tooLong = std::string("/").append(kPathBytes, 'f');
  struct Case {
    std::string file;
    std::string filePath;
  };
  const Case cases[] = {
      {"FILE_PATH = " + path + "\r\nLOOP = 2\r\n", path},
      {"FILE_PATH = " + tooLong + "\r\nLOOP = 2\r\n", "/before"},
      {"FILE_PATH = " + path, path},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeBytes(dir.file(".korvel"), c.file);
    PlayerSettings got;
    // A path that does not fit leaves this one in place; it is not cut to size.
    std::strcpy(got.filePath, "/before");
    readConfig(dir.file(".korvel").c_str(), got);
    EXPECT_EQ(got.filePath, c.filePath);
    // Still the default, so the SOUND = OFF inside the path was not taken for a setting.
    EXPECT_EQ(got.sound, 1);
    // The LOOP line after the path must be read even when the path was refused. The last file has
    // no such line and keeps the default 0.
    EXPECT_EQ(got.afterPlay, c.file.find("LOOP") != std::string::npos ? 2 : 0);
  }
}

// Points into the source tree and not the build folder, so an update changes the files that are
// kept with the tests.
std::string goldenPath(const char* name) {
  return std::string(KORVEL_SOURCE_DIR) + "/tests/golden/" + name;
}

// The written file against the file kept beside the tests. Set KORVEL_UPDATE_GOLDEN=1
// to write the golden files anew after a deliberate change of the format.
TEST(ConfigWriteTest, MatchesTheGoldenFilesByteForByte) {
  PlayerSettings changed;
  changed.screenWidth = 1024;
  changed.screenHeight = 768;
  changed.wide = 1;
  // Has no line to go to: with wide set, SIZE holds WIDE and the zoom is lost, as a round trip
  // below shows.
  changed.scale = 3;
  changed.overlay = 1;
  changed.runo = 1;
  changed.gridSide = 5;
  changed.cascade = 1;
  changed.sound = 0;
  changed.noPause = 1;
  changed.afterPlay = kAfterPlayLoop;
  changed.bltWait = 1;
  struct Case {
    const char* golden;
    PlayerSettings settings;
    const char* currentPath;
  };
  const Case cases[] = {
      {"config_defaults.korvel", PlayerSettings{}, ""},
      {"config_changed.korvel", changed, "/home/user/動画/テスト.qem"},
  };
  // Being set is what counts, so even an empty value or 0 turns the update on.
  const bool update = std::getenv("KORVEL_UPDATE_GOLDEN") != nullptr;
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(configFileText(c.settings, c.currentPath, text));
    // Windows is left out because its text has the path in code page 932, while the golden files
    // keep it in UTF-8. In an update run the comparison below reads back what was just written, so
    // it says nothing about the format.
    if (update && !kWindows) writeBytes(goldenPath(c.golden), text);
    std::string golden = readBytes(goldenPath(c.golden));
    const std::string utf8Path = "FILE_PATH = /home/user/動画/テスト.qem";
    const std::size_t at = golden.find(utf8Path);
    // The defaults file has no such path, and replace would throw at npos. The change is made to
    // the copy in memory, not to the file.
    if (kWindows && at != std::string::npos)
      golden.replace(at, utf8Path.size(), "FILE_PATH = /home/user/\x93\xae\x89\xe6/\x83\x65\x83\x58\x83\x67.qem");
    EXPECT_EQ(text, golden) << c.golden;
  }
}

// The comments are in code page 932 on every system, unlike FILE_PATH, whose form depends on the
// system.
TEST(ConfigWriteTest, JapaneseCommentsAreCodePage932) {
  std::string text;
  ASSERT_TRUE(configFileText(PlayerSettings{}, "", text));
  // "# 画面サイズ" and "#多画面時にウェイト( ON , OFF )", byte by byte.
  EXPECT_NE(text.find("\r\n# \x89\xe6\x96\xca\x83\x54\x83\x43\x83\x59\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n#\x91\xbd\x89\xe6\x96\xca\x8e\x9e\x82\xc9\x83\x45\x83\x46\x83\x43"
                      "\x83\x67( ON , OFF )\r\nBLT_WAIT = OFF\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("\xe7\x94\xbb"), std::string::npos);  // no UTF-8 画 left over
  int lines = 0;
  // Steps over both bytes of each line end it finds, so the result is the number of lines. A line
  // added to the format changes this count as well as the golden files.
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 39);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// EFFECT is the square of gridSide, so 2 gives 4 and 6 gives 36, but 0 and 7 lie outside the grids
// and give 1. With both rates set RUNO wins, and cascade 2 is written as 0. A screen width of -1
// is written as it stands, although the reader ignores it.
TEST(ConfigWriteTest, LinesForEachValue) {
  struct Case {
    Change change;
    // Starts and ends with a line end, so the whole line has to match and "= 1" cannot be found
    // inside "= 16".
    const char* line;
  };
  const Case cases[] = {
      {[](PlayerSettings& s) { s.scale = 0; }, "\r\nSIZE     = 0\r\n"},
      {[](PlayerSettings& s) { s.ntsc = 1; }, "\r\nRATE     = NTSC\r\n"},
      {[](PlayerSettings& s) { s.ntsc = 1; s.runo = 1; }, "\r\nRATE     = RUNO\r\n"},
      {[](PlayerSettings& s) { s.gridSide = 2; }, "\r\nEFFECT   = 4\r\n"},
      {[](PlayerSettings& s) { s.gridSide = 6; }, "\r\nEFFECT   = 36\r\n"},
      {[](PlayerSettings& s) { s.gridSide = 7; }, "\r\nEFFECT   = 1\r\n"},
      {[](PlayerSettings& s) { s.gridSide = 0; }, "\r\nEFFECT   = 1\r\n"},
      {[](PlayerSettings& s) { s.cascade = 2; }, "\r\nDELAY    = 0\r\n"},
      {[](PlayerSettings& s) { s.screenWidth = -1; }, "\r\nSCREEN_X = -1\r\n"},
      {[](PlayerSettings& s) { s.afterPlay = 1; }, "\r\nLOOP     = 1\r\n"},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    c.change(s);
    std::string text;
    ASSERT_TRUE(configFileText(s, "", text));
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
  }
}

TEST(ConfigWriteTest, PathsAreWrittenWholeOrNotAtAll) {
  // kPathBytes - 1 characters, the longest path that leaves room for the ending null.
  const std::string longPath = std::string("/").append(kPathBytes - 2, 'p');
  struct Case {
    std::string currentPath;
    std::string line;
  };
  const Case cases[] = {
      {longPath, "\r\nFILE_PATH = " + longPath + "\r\n"},
      // A line end inside a file name would start a line of its own.
      {"/m/a\nSOUND = OFF", "\r\nFILE_PATH = \r\n"},
      {"/m/a\rb", "\r\nFILE_PATH = \r\n"},
      // Names with no code page 932 form keep their own bytes; on Windows, which stores
      // code page 932, the path is left out rather than damaged.
      {"/m/\xf0\x9f\x8e\xac \xc3\xa9.qem",
       kWindows ? "\r\nFILE_PATH = \r\n" : "\r\nFILE_PATH = /m/\xf0\x9f\x8e\xac \xc3\xa9.qem\r\n"},
  };
  for (const Case& c : cases) {
    std::string text;
    // Leaving a path out is no failure: the rest of the text is still built and the result is
    // true.
    ASSERT_TRUE(configFileText(PlayerSettings{}, c.currentPath.c_str(), text));
    EXPECT_NE(text.find(c.line), std::string::npos);
  }
}

// A setting can be lost on the way for two reasons: it has no line in the file, like benchMode, or
// its value is one the reader passes over, like a zoom of 0.
struct RoundTrip {
  const char* name;
  Change set;     // the settings written
  // Applied to a copy of the settings written, so it names the fields that do not come back. Zoom
  // 0 is ignored on reading and returns as the default 1.
  Change expect;  // what differs after reading back into the defaults
  // Null stands for the 2000-character path that the test builds itself.
  const char* currentPath;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

// As set it writes the defaults; as expect it says that everything comes back.
const Change kSame = [](PlayerSettings&) {};

const RoundTrip kRoundTrips[] = {
    {"defaults", kSame, kSame, ""},
    {"everything stored",
     [](PlayerSettings& s) {
       // wide and runo are left out, since wide would displace the zoom and runo would win over
       // ntsc.
       s.screenWidth = 1280; s.screenHeight = 1024; s.scale = 4; s.overlay = 1; s.ntsc = 1;
       // cascade is 1 here because 2 would come back as 0.
       s.gridSide = 6; s.cascade = 1; s.sound = 0; s.noPause = 1; s.afterPlay = 2; s.bltWait = 1;
     },
     kSame, "/m/a.qem"},
    {"runo", [](PlayerSettings& s) { s.runo = 1; }, kSame, ""},
    {"cascade 2 comes back 0", [](PlayerSettings& s) { s.cascade = 2; },
     [](PlayerSettings& s) { s.cascade = 0; }, ""},
    {"zoom 0 is ignored", [](PlayerSettings& s) { s.scale = 0; },
     [](PlayerSettings& s) { s.scale = 1; }, ""},
    {"screen 0 is ignored", [](PlayerSettings& s) { s.screenWidth = 0; s.screenHeight = 0; },
     [](PlayerSettings& s) { s.screenWidth = 320; s.screenHeight = 240; }, ""},
    {"wide keeps no zoom", [](PlayerSettings& s) { s.wide = 1; s.scale = 3; },
     [](PlayerSettings& s) { s.scale = 1; }, ""},
    {"reports are not stored", [](PlayerSettings& s) { s.benchMode = 1; s.showPlayRate = 1; },
     [](PlayerSettings& s) { s.benchMode = 0; s.showPlayRate = 0; }, ""},
    {"filePath takes currentPath", [](PlayerSettings& s) { std::strcpy(s.filePath, "/old"); },
     [](PlayerSettings& s) { std::strcpy(s.filePath, "/new/動画 ①.lub"); }, "/new/動画 ①.lub"},
    {"long path", kSame,
     [](PlayerSettings& s) { std::strcpy(s.filePath, (std::string("/").append(2000, 'q')).c_str()); },
     nullptr},
};

class ConfigRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ConfigRoundTrip, ReadsBackWhatWasWritten) {
  const RoundTrip& c = GetParam();
  TempDir dir;
  PlayerSettings written;
  c.set(written);
  // Kept in a variable of the test, as currentPath may point into it until the end.
  const std::string longPath = std::string("/").append(2000, 'q');
  const char* currentPath = c.currentPath ? c.currentPath : longPath.c_str();
  ASSERT_EQ(writeConfig(dir.file(".korvel").c_str(), written, currentPath), 1);
  // Fresh defaults, so a setting missing from the file shows its default and not the value that
  // was written.
  PlayerSettings read;
  readConfig(dir.file(".korvel").c_str(), read);
  PlayerSettings want = written;
  // The file stores currentPath and not the old filePath. This comes before expect, so that a row
  // can still have the last word on the path.
  std::strcpy(want.filePath, currentPath);
  c.expect(want);
  EXPECT_TRUE(sameSettings(read, want));
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigRoundTrip, ::testing::ValuesIn(kRoundTrips));

TEST(ConfigWriteTest, MakesItsFolderAndKeepsTheFileWhenNotSaving) {
  TempDir dir;
  // Neither xdg nor korvel is there yet, so writeConfig has to make both.
  const std::string path = dir.path() + "/xdg/korvel/.korvel";
  PlayerSettings s;
  ASSERT_EQ(writeConfig(path.c_str(), s, "/m/a.qem"), 1);
  const std::string before = readBytes(path);
  EXPECT_NE(before.find("FILE_PATH = /m/a.qem\r\n"), std::string::npos);
  // With saving switched off the call still returns 1, but the file must keep its old bytes. The
  // new scale and movie path are there to show up if it were written.
  s.saveConfig = 0;
  s.scale = 4;
  EXPECT_EQ(writeConfig(path.c_str(), s, "/m/b.qem"), 1);
  EXPECT_EQ(readBytes(path), before);
  s.saveConfig = 1;
  EXPECT_EQ(writeConfig((dir.file("plain") + "/sub/.korvel").c_str(), s, ""), 1);
  writeBytes(dir.file("file"), "a file, not a folder");
  // A regular file stands where a folder is needed, so nothing can be made below it and the result
  // is 0.
  EXPECT_EQ(writeConfig((dir.file("file") + "/x/.korvel").c_str(), s, ""), 0);
}

}  // namespace
}  // namespace korvel

// korvel-tool info and tables, run as a process the way other tools script them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "authoring/movie_writer.h"
#include "support/test_files.h"
#include "support/tool_run.h"

namespace korvel {
namespace {

using test::lastLine;
using test::runTool;
using test::ToolRun;

// Each frame's video is one byte longer than the one before: frames(4, 3, 2940) gives 3, 4, 5 and
// 6 bytes. Unequal sizes reveal a table that is read in the wrong order or from the wrong place.
std::vector<MovieFrameData> frames(std::size_t count, std::size_t videoBytes, std::size_t audioBytes) {
  std::vector<MovieFrameData> out(count);
  for (std::size_t k = 0; k < count; ++k) {
    out[k].video.assign(videoBytes + k, static_cast<uint8_t>(k));
    out[k].audio.assign(audioBytes, 0x11);
  }
  return out;
}

std::string stereo44100Qem(std::size_t frameCount) {
  MovieSpec spec;
  spec.container = QEM;
  spec.width = 2;
  spec.height = 2;
  spec.codec = 1;
  spec.timeBase = 60;
  spec.framePeriod = 1;
  spec.sampleCode = 2;
  spec.channels = 2;
  spec.rate = 44100;
  // At 60 frames a second, 44100 / 60 = 735, and 735 times 4 bytes is 2940.
  spec.audioChunkBytes = 2940;
  return test::writeTestFile("tool.qem", buildMovie(spec, frames(frameCount, 3, 2940)));
}

// Compares the complete output, so key order, spacing and the final newline are part of what
// scripts may depend on; a new field means updating all three texts. The offsets follow from the
// specs: in the QEM movie the 2x2 preview takes 8 bytes from 192 to 200, and two frames need 16
// bytes of tables, which puts the data at 216.
TEST(MovieCommandsTest, InfoPrintsEveryField) {
  MovieSpec lub;
  lub.container = LUB;
  // The LUB and GOR specs give a soundType in place of sample code, channels and rate. The
  // expected texts show what info derives from it: 257 with packed audio becomes code 3, mono,
  // 44100, and 514 becomes code 2, stereo, 48000.
  lub.soundType = 257;
  lub.packedAudio = true;
  lub.audioChunkBytes = 100;
  lub.textLine = "";
  MovieSpec gor;
  gor.container = GOR;
  gor.framePeriod = 2;
  gor.soundType = 514;
  gor.audioChunkBytes = 8;
  gor.textLine = "x";
  struct Case {
    std::string path;
    const char* json;
  } cases[] = {
      {stereo44100Qem(2),
       "{\"container\": \"QEM\", \"width\": 2, \"height\": 2, \"wideSource\": 1, \"codec\": 1, "
       "\"timeBase\": 60, \"framePeriod\": 1, \"frameCount\": 2, \"previewOffset\": 192, "
       "\"dataOffset\": 216, \"tableOffset\": 200, \"audioChunkBytes\": 2940, \"sampleCode\": 2, "
       "\"channels\": 2, \"rate\": 44100}\n"},
      {test::writeTestFile("tool.gor", buildMovie(gor, frames(1, 30720, 8))),
       "{\"container\": \"GOR\", \"width\": 128, \"height\": 120, \"wideSource\": 1, \"codec\": 0, "
       "\"timeBase\": 60, \"framePeriod\": 2, \"frameCount\": 1, \"previewOffset\": 9, "
       "\"dataOffset\": 30761, \"tableOffset\": 0, \"audioChunkBytes\": 8, \"sampleCode\": 2, "
       "\"channels\": 2, \"rate\": 48000}\n"},
      {test::writeTestFile("tool.lub", buildMovie(lub, frames(2, 4, 100))),
       "{\"container\": \"LUB\", \"width\": 128, \"height\": 120, \"wideSource\": 1, \"codec\": 16, "
       "\"timeBase\": 60, \"framePeriod\": 1, \"frameCount\": 2, \"previewOffset\": 57, "
       "\"dataOffset\": 30805, \"tableOffset\": 0, \"audioChunkBytes\": 100, \"sampleCode\": 3, "
       "\"channels\": 1, \"rate\": 44100}\n"},
  };
  for (const Case& c : cases) {
    const ToolRun r = runTool({"info", c.path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.json);
  }
}

// The flags may change only audioPlaySizes; the stored videoSizes and audioSizes must print the
// same in every case. The corrected sizes 2936 and 2944 are the multiples of 8 on either side of
// 2940. The last case names the flags in the opposite order to the one they are applied in, so
// their place on the command line must not matter.
TEST(MovieCommandsTest, TablesWithCorrections) {
  const std::string path = stereo44100Qem(4);
  struct Case {
    std::vector<std::string> flags;
    const char* playSizes;
  } cases[] = {
      {{}, "[2940, 2940, 2940, 2940]"},
      {{"--ntsc"}, "[0, 2944, 2940, 2944]"},
      {{"--runo"}, "[0, 2936, 2936, 2936]"},
      {{"--runo", "--ntsc"}, "[0, 2936, 2936, 2936]"},  // NTSC first, then RUNO
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"tables", path};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const ToolRun r = runTool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("{\"videoSizes\": [3, 4, 5, 6], \"audioSizes\": [2940, 2940, 2940, "
                                 "2940], \"audioPlaySizes\": ") +
                         c.playSizes + "}\n");
  }
}

TEST(MovieCommandsTest, RefusedMovieGivesThePlayersMessage) {
  std::vector<uint8_t> qem = buildMovie(MovieSpec{}, {});
  // This one byte is enough to make both commands refuse an otherwise complete header.
  qem[137] = 3;
  std::vector<uint8_t> shortTables = buildMovie(MovieSpec{}, frames(2, 1, 0));
  // The two frames hold 1 + 2 video bytes and no audio, so removing 5 bytes also takes 2 from the
  // table in front of them.
  shortTables.resize(shortTables.size() - 5);  // the frames and part of the audio table
  struct Case {
    std::string path;
    const char* command;
    const char* message;
  } cases[] = {
      {test::testFilePath("absent.qem"), "info", "file open error"},
      {test::writeTestFile("rev3.qem", qem), "info", "no QEM revision 2"},
      {test::writeTestFile("rev3.qem", qem), "tables", "no QEM revision 2"},
      {test::writeTestFile("short.qem", shortTables), "tables", "PCM table read error"},
  };
  for (const Case& c : cases) {
    const ToolRun r = runTool({c.command, c.path});
    EXPECT_EQ(r.status, 1) << c.message;
    // Only the last line of the error output has to be the message. Standard output must stay
    // empty, so a script never receives half a JSON object.
    EXPECT_EQ(lastLine(r.err), c.message);
    EXPECT_EQ(r.out, "");
  }
}

TEST(MovieCommandsTest, UsageAndHelp) {
  const std::string path = stereo44100Qem(1);
  // Covers a missing file, a second file, unknown options, and a valid option without a file.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"info"}, {"info", path, path}, {"info", "--bogus"}, {"tables"},
           {"tables", path, "--pal"}, {"tables", path, path}, {"tables", "--ntsc"}}) {
    const ToolRun r = runTool(args);
    EXPECT_EQ(r.status, 2) << args.size();
    // rfind with position 0 matches only at the start, so the usage text must come first; the
    // count below then allows exactly one line.
    EXPECT_EQ(r.err.rfind("usage: korvel-tool ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Help that was asked for goes to standard output with status 0, unlike the usage line after a
  // mistake.
  for (const char* command : {"info", "tables"}) {
    const ToolRun r = runTool({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("korvel-tool ") + command + " FILE"), std::string::npos);
  }
}

// The help fits a terminal of 80 columns, and every command it lists has its own section
// in the manual page.
TEST(MovieCommandsTest, HelpFitsEightyColumnsAndEveryCommandIsInTheManual) {
  // The command list comes from the tool's own help, so a newly listed command is checked here
  // without editing the test.
  const ToolRun overview = runTool({"--help"});
  ASSERT_EQ(overview.status, 0);
  std::ifstream manual(std::string(KORVEL_SOURCE_DIR) + "/man/korvel-tool.1");
  const std::string man((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(man.empty());
  std::vector<std::string> texts = {overview.out};
  std::istringstream lines(overview.out);
  std::string line;
  int listed = 0;
  while (std::getline(lines, line)) {
    // A command's line: two spaces, then its name.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    // For "  info FILE" the next space is at 6, so 4 characters from position 2 give "info". If
    // the name ends the line, find returns npos and substr simply runs to the end.
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    ++listed;
    // The line breaks on both sides make the whole heading match, so a name that is only the
    // beginning of a longer one does not count.
    EXPECT_NE(man.find("\n.SS " + name + "\n"), std::string::npos) << name << " has no section";
    const ToolRun help = runTool({name, "--help"});
    EXPECT_EQ(help.status, 0) << name;
    texts.push_back(help.out);
  }
  // Without a minimum, a changed help layout that matched no lines would let the test pass with
  // nothing checked.
  EXPECT_GE(listed, 8);
  for (const std::string& text : texts) {
    // size() counts bytes, so a character outside ASCII uses up more than one of the 80.
    std::istringstream in(text);
    while (std::getline(in, line)) EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace korvel

// korvel-tool's numbers out of range: the command names the option and its range, then
// prints its usage line, and exits 2; inputs it cannot read are named with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"
#include "support/tool_run.h"

namespace korvel {
namespace {

using test::runTool;
using test::ToolRun;

// Runs the tool with arguments it must refuse and checks the exit status together with the text on
// standard error. The two tests separate the kinds of failure: a bad number gives status 2 and
// ends with the usage line, while an unreadable input gives status 1 and ends with an error
// message instead.
TEST(ToolOptions, OutOfRangeValuesNameTheOptionAndItsRange) {
  const std::string out = test::testFilePath("range.out");
  // Numeric cases sit outside a limit, such as 601 against 600. "0x120" is split at the x into
  // width 0 and height 120, not read as hexadecimal, so the width is refused. 99999999999 does not
  // fit in 32 bits and must be echoed as typed, not wrapped.
  const struct {
    // The subcommand must come first, because the expected usage line is built from args[0].
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"demo", out, "--seconds", "0"}, "--seconds must be a whole number from 1 to 600, not '0'"},
      {{"demo", out, "--seconds", "601"}, "--seconds must be a whole number from 1 to 600, not '601'"},
      {{"demo", out, "--seconds", "ten"}, "--seconds must be a whole number from 1 to 600, not 'ten'"},
      {{"icon", "8", out}, "SIZE must be a whole number from 16 to 1024, not '8'"},
      {{"encode", "--time-base", "0", "in", out}, "--time-base must be a whole number from 1 to 1000000, not '0'"},
      {{"encode", "--frame-period", "99999999999", "in", out},
       "--frame-period must be a whole number from 1 to 1000000, not '99999999999'"},
      {{"encode", "--wide-source", "2", "in", out}, "--wide-source must be a whole number from 0 to 1, not '2'"},
      {{"encode", "--lookahead", "4", "in", out}, "--lookahead must be a whole number from 1 to 3, not '4'"},
      {{"encode", "--size", "0x120", "in", out}, "--size width must be a whole number from 1 to 65535, not '0'"},
      {{"encode", "--size", "128x70000", "in", out},
       "--size height must be a whole number from 1 to 65535, not '70000'"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.message;
    EXPECT_NE(run.err.find("korvel-tool: " + c.message + "\n"), std::string::npos) << run.err;
    // Searching backwards from position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(run.lastErrorLine().rfind("usage: korvel-tool " + c.args[0], 0), 0u) << run.err;
  }
}

TEST(ToolOptions, InputsThatCannotBeReadAreNamedWithTheReason) {
  const std::string missing = test::testFilePath("range-missing.rgb565");
  const std::string out = test::testFilePath("range.lub");
  ToolRun run = runTool({"encode", missing, out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.lastErrorLine(), "cannot read " + missing + ": No such file or directory");
  // This path exists and its data never ends, so the refusal has to come from the file's type.
  run = runTool({"info", "/dev/zero"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("file open error: /dev/zero: a character device, not a regular file\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.lastErrorLine(), "file open error");
}

}  // namespace
}  // namespace korvel

// Running korvel-tool as a process, the way other tools script it.
#pragma once

#include <string>
#include <vector>

namespace korvel::test {

struct ToolRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out, err;
  // The last line of standard error (where failures put the player's message).
  std::string lastErrorLine() const;
};

// Runs $KORVEL_TOOL with the arguments (each quoted for the shell); standard output and
// error are captured in files of this process. shellPrefix runs first in the same shell
// ("ulimit -f 8; " to limit the size of the files the tool writes).
ToolRun runTool(const std::vector<std::string>& args, const std::string& shellPrefix = "");
// The same with the arguments as words separated by single spaces (no blanks in them).
ToolRun runToolWords(const std::string& words);

// The last line of a text, without its line feed.
std::string lastLine(const std::string& text);

}  // namespace korvel::test

/*
 * Builds one shell command from the prefix, the tool and its quoted arguments, runs it to the end,
 * then reads its two output streams back from files. The file names are the same for each run in a
 * process, so runs must not overlap.
 */
#include "support/tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_files.h"

namespace korvel::test {

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string lastLine(const std::string& text) {
  // Trailing line feeds go first, or the result would be empty: "a\nb\n\n" gives "b".
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const std::size_t cut = t.rfind('\n');
  return cut == std::string::npos ? t : t.substr(cut + 1);
}

std::string ToolRun::lastErrorLine() const { return lastLine(err); }

ToolRun runTool(const std::vector<std::string>& args, const std::string& shellPrefix) {
  const char* tool = std::getenv("KORVEL_TOOL");
  EXPECT_NE(tool, nullptr) << "KORVEL_TOOL is not set";
  ToolRun run;
  // EXPECT_NE records the failure but does not return, so a null tool must stop here; the status
  // stays -1.
  if (tool == nullptr) return run;
  const std::string out = testFilePath("tool.out"), err = testFilePath("tool.err");
  // The prefix is left unquoted so that the shell runs it as commands.
  std::string command = shellPrefix + quoted(tool);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " >" + quoted(out) + " 2>" + quoted(err);
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readAll(out);
  run.err = readAll(err);
  return run;
}

ToolRun runToolWords(const std::string& words) {
  std::vector<std::string> args;
  std::istringstream in(words);
  for (std::string w; in >> w;) args.push_back(w);
  return runTool(args);
}

}  // namespace korvel::test

// korvel-tool: inspect, decode, export and encode movies over the player's own library.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "platform/program.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {
// The list is built on first use, because commands register from static initialisers in other
// source files, whose order is not fixed; a plain global might not be constructed yet.
std::vector<Command>& registry() {
  static std::vector<Command> list;
  return list;
}

constexpr std::size_t kColumns = 80;

// Prints text in lines of at most kColumns characters, broken at spaces: the first line
// after first, the others after indent spaces (a word longer than a line stands alone).
void printWrapped(FILE* out, const std::string& first, std::size_t indent, const std::string& text) {
  std::string line = first;
  // True while the line holds only its prefix or indent, so that the next word follows without an
  // extra space and is never pushed to another line, however long it is.
  bool empty = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The 1 counts the joining space: after 70 characters a word of 9 still fits, making exactly
    // 80, and a word of 10 starts a new line.
    if (!empty && line.size() + 1 + word.size() > kColumns) {
      std::fprintf(out, "%s\n", line.c_str());
      line = std::string(indent, ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  std::fprintf(out, "%s\n", line.c_str());
}

void printOverview(FILE* out) {
  std::fprintf(out, "usage: korvel-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const Command& c : commands()) {
    // Skips the 12 characters of "korvel-tool ", so each usage text has to begin with that prefix.
    printWrapped(out, "  ", 6, c.usage + 12);
    printWrapped(out, "    ", 4, c.summary);
  }
  std::fprintf(out, "\n'korvel-tool COMMAND --help' describes one command.\n");
}
}  // namespace

// Stores a copy of the struct but not of its strings, which must outlive the list. The result
// exists so that KORVEL_TOOL_COMMAND can initialise a static variable with the call.
bool registerCommand(const Command& command) {
  registry().push_back(command);
  return true;
}

const std::vector<Command>& commands() { return registry(); }

int usageError(const Command& command) {
  std::fprintf(stderr, "usage: %s\n", command.usage);
  return 2;
}

// Looks at every argument, so help is found even after other options or file names.
bool wantsHelp(const Command& command, const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      printWrapped(stdout, "usage: ", 4, command.usage);
      printWrapped(stdout, "", 0, command.summary);
      return true;
    }
  }
  return false;
}

int failWithLastError(const char* fallback) {
  const char* text = lastError();
  std::fprintf(stderr, "%s\n", text != nullptr ? text : fallback);
  return 1;
}

}  // namespace korvel::tool

int main(int argc, char** argv) {
  using namespace korvel::tool;
  // Pictures, sound and movies go through the standard streams as bytes.
  korvel::useBinaryStandardStreams();
  const std::vector<std::string> arguments = korvel::programArguments(argc, argv);
  if (arguments.empty()) {
    std::fprintf(stderr, "usage: korvel-tool COMMAND [ARGS...] (korvel-tool --help lists the commands)\n");
    return 2;
  }
  const std::string name = arguments[0];
  if (name == "--help" || name == "-h" || name == "help") {
    printOverview(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("korvel-tool %s\n", KORVEL_VERSION);
    return 0;
  }
  // The list is known not to be empty here, so begin() + 1 is valid; a command given alone gets an
  // empty args.
  std::vector<std::string> args(arguments.begin() + 1, arguments.end());
  // The first match in registration order runs, and its result becomes the exit status.
  for (const Command& c : commands()) {
    if (name == c.name) return c.run(args);
  }
  std::fprintf(stderr, "usage: korvel-tool COMMAND [ARGS...] (unknown command '%s'; korvel-tool --help lists the commands)\n",
               name.c_str());
  return 2;
}

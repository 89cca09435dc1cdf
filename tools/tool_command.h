// korvel-tool's commands. Each command file registers itself with one
// KORVEL_TOOL_COMMAND line; the main program dispatches on the first argument.
//
// Conventions for every command: "--help" prints its usage on standard output and exits
// 0; bad usage prints one usage line on standard error and exits 2; a movie that cannot
// be opened prints the player's message text as the last line on standard error and
// exits 1.
#pragma once

#include <string>
#include <vector>

namespace korvel::tool {

struct Command {
  const char* name;
  const char* usage;    // one line: "korvel-tool info FILE"
  const char* summary;  // one short sentence
  int (*run)(const std::vector<std::string>& args);  // args after the command name
};

// Registers a command (called from static initialisers of the command files).
bool registerCommand(const Command& command);
const std::vector<Command>& commands();

// Prints "usage: <command usage>" on standard error; returns 2.
int usageError(const Command& command);
// True when args hold "--help" or "-h"; then prints the usage and summary.
bool wantsHelp(const Command& command, const std::vector<std::string>& args);
// Prints the pending LastError text (or the fallback) as the last line on standard
// error; returns 1.
int failWithLastError(const char* fallback);

}  // namespace korvel::tool

#define KORVEL_TOOL_COMMAND(var, ...) \
  static const bool var##_registered = ::korvel::tool::registerCommand(::korvel::tool::Command{__VA_ARGS__})

// The command line: the movie paths and options that set PlayerSettings.
//
// Two forms share one option table:
// - parseCommandLine reads a whole text, tokens separated by blanks (space, tab); there is
//   no quoting, so a path with a blank cannot be given this way.
// - parseArguments reads the shell's arguments, each argument one token: a path may hold
//   blanks, and an option must fill its argument exactly.
// Arguments beginning with "--" belong to the program itself (--help, --version,
// --present-log FILE, ...), not to the option table: splitPortOptions takes them out
// first, and the caller acts on them and rejects the ones it does not know.
//
// Calling order at start: checkNoConfig...; readConfig unless it returned 0; parse...;
// a result of 0 means "bad command line".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "settings/player_settings.h"

namespace korvel {

constexpr char kBadCommandLine[] = "bad command line";

// 1 for a space, a tab or the end of the text ('\0').
int isBlank(char ch);

// 0, after clearing settings.saveConfig, when the first token is "-i" or "-I";
// 1 otherwise.
int checkNoConfigOption(const char* commandLine, PlayerSettings& settings);

// Applies every option of the text from left to right and copies the one path into
// currentPath (kPathBytes bytes, expected empty). 1 when the whole text is accepted,
// 0 at the first rejected token: an unknown or malformed option, a number that does not
// fit 32 bits, a second path, or a path of kPathBytes bytes or more.
int parseCommandLine(const char* commandLine, PlayerSettings& settings, char* currentPath);

// One argument that begins with "--": its name with the dashes ("--present-log") and,
// for options that take a value, that value ("--present-log=F" or "--present-log F").
struct PortOption {
  std::string name;
  std::string value;
  bool hasValue = false;
};

struct SplitArguments {
  std::vector<std::string> playerArgs;  // everything else, in order
  std::vector<PortOption> portOptions;  // in order
  bool ok = true;  // false when an option of valueOptions lacks its value
};

// Takes every argument that begins with "--" out of args. A name listed in valueOptions
// takes a value, written after "=" or as the next argument; other names take none (a
// "=value" on them is kept in value for the caller to refuse).
SplitArguments splitPortOptions(const std::vector<std::string>& args,
                                const std::vector<std::string>& valueOptions);

// The argument forms of checkNoConfigOption and parseCommandLine (port options already
// taken out). Empty or all-blank arguments count as nothing, as blanks do in a text.
int checkNoConfigArguments(const std::vector<std::string>& args, PlayerSettings& settings);
// With paths, the argument form takes several movies (played in turn): every path goes
// to paths in order and the first also to currentPath; without it a second path is
// rejected, as in the text form.
int parseArguments(const std::vector<std::string>& args, PlayerSettings& settings,
                   char* currentPath, std::vector<std::string>* paths = nullptr);

}  // namespace korvel

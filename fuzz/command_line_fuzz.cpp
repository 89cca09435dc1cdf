// The command line in both forms: the input as one text, and split at each zero byte
// into the shell's arguments (with the program's own "--" options taken out first).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    korvel::PlayerSettings settings;
    static char path[korvel::kPathBytes];
    path[0] = '\0';
    const std::string line = text.substr(0, text.find('\0'));
    korvel::checkNoConfigOption(line.c_str(), settings);
    korvel::parseCommandLine(line.c_str(), settings, path);
  }
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      args.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  const korvel::SplitArguments split = korvel::splitPortOptions(args, {"--present-log"});
  korvel::PlayerSettings settings;
  static char path[korvel::kPathBytes];
  path[0] = '\0';
  korvel::checkNoConfigArguments(split.playerArgs, settings);
  korvel::parseArguments(split.playerArgs, settings, path);
  return 0;
}

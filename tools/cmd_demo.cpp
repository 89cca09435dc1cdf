// korvel-tool demo OUT: writes the demo movie.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demo_movie.h"
#include "tools/tool_command.h"

namespace korvel::tool {
namespace {

int runDemo(const std::vector<std::string>& args);

const Command kDemo{"demo", "korvel-tool demo OUT [--seconds N]",
                    "Writes a demo movie (128x120, 60 frames a second, 16-bit stereo sound that follows the picture).",
                    runDemo};

int runDemo(const std::vector<std::string>& args) {
  if (wantsHelp(kDemo, args)) return 0;
  DemoOptions options;
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      char* end = nullptr;
      const long n = std::strtol(args[++i].c_str(), &end, 10);
      if (end == nullptr || *end != '\0' || n < 1 || n > 600) return usageError(kDemo);
      options.seconds = static_cast<uint32_t>(n);
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usageError(kDemo);
    } else if (out.empty()) {
      out = args[i];
    } else {
      return usageError(kDemo);
    }
  }
  if (out.empty()) return usageError(kDemo);
  MovieSpec spec;
  std::vector<MovieFrameData> frames;
  buildDemoGor(options, spec, frames);
  if (!writeMovie(out, spec, frames)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(demo, kDemo);

}  // namespace korvel::tool

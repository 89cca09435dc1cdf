// korvel-tool demo OUT: writes the demo movie.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demo_movie.h"
#include "tools/read_all.h"
#include "tools/atomic_output.h"
#include "tools/tool_command.h"

namespace korvel::tool {
namespace {

int runDemo(const std::vector<std::string>& args);

const Command kDemo{"demo", "korvel-tool demo OUT [--seconds N] [--container qem|gor|lub] [--codec raw|compressed]",
                    "Writes a demo movie (128x120, 60 frames a second, stereo sound that follows the picture): "
                    "LUB with 4-bit ADPCM sound by default, QEM or GOR with 16-bit sound on request.",
                    runDemo};

int runDemo(const std::vector<std::string>& args) {
  if (wantsHelp(kDemo, args)) return 0;
  DemoOptions options;
  std::string out, container = "lub", codec;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      if (!parseOptionNumber("--seconds", args[++i], 1, 600, options.seconds)) return usageError(kDemo);
    } else if (args[i] == "--container" && i + 1 < args.size()) {
      container = args[++i];
    } else if (args[i] == "--codec" && i + 1 < args.size()) {
      codec = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usageError(kDemo);
    } else if (out.empty()) {
      out = args[i];
    } else {
      return usageError(kDemo);
    }
  }
  if (out.empty()) return usageError(kDemo);
  const ContainerKind kind = container == "qem" ? QEM : container == "gor" ? GOR : LUB;
  if (container != "qem" && container != "gor" && container != "lub") return usageError(kDemo);
  if (codec.empty()) codec = kind == GOR ? "raw" : "compressed";
  if (codec != "raw" && codec != "compressed") return usageError(kDemo);
  MovieSpec spec;
  std::vector<MovieFrameData> frames;
  if (buildDemoMovie(options, kind, codec == "compressed", spec, frames) != 1) return failWithLastError("cannot encode");
  if (!writeFileAtomically(out, buildMovie(spec, frames))) return 1;
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(demo, kDemo);

}  // namespace korvel::tool

// korvel-tool info FILE: the movie's header fields and audio format as one JSON object.
#include <cstdio>

#include "movie/movie_open.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {

const char* containerName(ContainerKind kind) {
  switch (kind) {
    case GOR:
      return "GOR";
    case LUB:
      return "LUB";
    case QEM:
      break;
  }
  // QEM leaves the switch and ends here, so there is a return on every path. A kind outside the
  // three cases is printed as QEM too.
  return "QEM";
}

int runInfo(const std::vector<std::string>& args);

const Command kInfo{"info", "korvel-tool info FILE",
                    "Prints the movie's container, header fields and audio format as JSON.",
                    runInfo};

int runInfo(const std::vector<std::string>& args) {
  if (wantsHelp(kInfo, args)) return 0;
  // A lone "-" is accepted as the name, but anything longer that starts with a dash is refused, so
  // a file called -x has to be given as ./-x.
  if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) return usageError(kInfo);
  Movie movie;
  if (!openMovie(args[0].c_str(), movie)) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  // This refers into movie rather than copying, so releaseMovie has to wait until everything is
  // printed.
  const MovieInfo& i = movie.info;
  // Values pair with the format by position, so a new field needs its place in both. The container
  // is the only string, and it comes from containerName's fixed names, so no JSON escaping is
  // needed.
  std::printf(
      "{\"container\": \"%s\", \"width\": %u, \"height\": %u, \"wideSource\": %u, "
      "\"codec\": %u, \"timeBase\": %u, \"framePeriod\": %u, \"frameCount\": %u, "
      "\"previewOffset\": %u, \"dataOffset\": %u, \"tableOffset\": %u, "
      "\"audioChunkBytes\": %u, \"sampleCode\": %u, \"channels\": %u, \"rate\": %u}\n",
      containerName(i.container), i.width, i.height, i.wideSource, i.codec, i.timeBase,
      i.framePeriod, i.frameCount, i.previewOffset, i.dataOffset, i.tableOffset,
      i.audioChunkBytes, movie.pcm.sampleCode, movie.pcm.channels, movie.pcm.rate);
  releaseMovie(movie);
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(info, kInfo);

}  // namespace korvel::tool

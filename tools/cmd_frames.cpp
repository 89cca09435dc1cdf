// korvel-tool frames: writes a movie's decoded pictures as raw display pixels.
#include <cstdio>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "platform/file.h"
#include "codec/frame_export.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {

int runFrames(const std::vector<std::string>& args);

const Command kFrames{"frames", "korvel-tool frames FILE OUT [--rgb555] [--preview] [--after-preview]",
                      "Writes the decoded pictures to OUT as little-endian 16-bit pixels (5-6-5, or 5-5-5 with "
                      "--rgb555), width x height each: the preview alone with --preview, otherwise every frame "
                      "in order (with --after-preview the preview is decoded first, as with software scaling).",
                      runFrames};

int runFrames(const std::vector<std::string>& args) {
  if (wantsHelp(kFrames, args)) return 0;
  std::vector<std::string> paths;
  FrameExportOptions options;
  for (const std::string& a : args) {
    if (a == "--rgb555") {
      options.rgb555 = 1;
    } else if (a == "--preview") {
      options.previewOnly = true;
    } else if (a == "--after-preview") {
      options.afterPreview = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usageError(kFrames);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2 || (options.previewOnly && options.afterPreview)) return usageError(kFrames);

  clearLastError();
  Movie movie;
  if (openMovie(paths[0].c_str(), movie) != 1 || (!options.previewOnly && readFrameTables(movie) != 1)) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  std::FILE* out = paths[1] == "-" ? stdout : korvel::openStdioFile(paths[1].c_str(), "wb");
  if (out == nullptr) {
    releaseMovie(movie);
    std::fprintf(stderr, "cannot write %s\n", paths[1].c_str());
    return 1;
  }
  int result = exportFrames(movie, options, out);
  if (std::fflush(out) != 0 && result == 1) {
    setLastError("frame write error");
    result = 0;
  }
  if (out != stdout) std::fclose(out);
  releaseMovie(movie);
  return result == 1 ? 0 : failWithLastError("frame read error");
}

}  // namespace

KORVEL_TOOL_COMMAND(frames, kFrames);

}  // namespace korvel::tool

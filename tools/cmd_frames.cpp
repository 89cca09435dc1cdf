// korvel-tool frames: writes a movie's decoded pictures as raw display pixels.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "codec/frame_export.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "tools/atomic_output.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {

// Declared ahead of its body because kFrames stores its address, while the body passes kFrames to
// wantsHelp and usageError.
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
      // A lone "-" is not taken as an option and lands here with the paths. Their number is
      // checked after the loop, so options may stand before, between or after them.
      paths.push_back(a);
    }
  }
  // Exactly FILE and OUT must remain. The two preview options exclude each other: one writes the
  // preview alone, the other writes the frames.
  if (paths.size() != 2 || (options.previewOnly && options.afterPreview)) return usageError(kFrames);

  clearLastError();
  Movie movie;
  // The frame tables are read only when frames are wanted, so --preview does not depend on them.
  // The || chain keeps readFrameTables from running on a movie that failed to open.
  if (openMovie(paths[0].c_str(), movie) != 1 || (!options.previewOnly && readFrameTables(movie) != 1)) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  // OUT is opened only after the movie has been accepted, so a bad FILE returns before the output
  // is opened.
  AtomicOutput out(paths[1]);
  if (!out.open()) {
    releaseMovie(movie);
    return 1;
  }
  const int result = exportFrames(movie, options, out.file());
  releaseMovie(movie);
  if (result != 1) {
    // A write error names the output and its reason; a read error is the movie's.
    if (std::ferror(out.file()) != 0) {
      out.fail(errno);
      return 1;
    }
    out.discard();
    return failWithLastError("frame read error");
  }
  // The exit code also depends on commit, so a complete export still ends with 1 when the output
  // cannot be put in place.
  return out.commit() ? 0 : 1;
}

}  // namespace

KORVEL_TOOL_COMMAND(frames, kFrames);

}  // namespace korvel::tool

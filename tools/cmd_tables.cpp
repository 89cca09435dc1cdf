// korvel-tool tables FILE [--ntsc] [--runo]: the per-frame size tables as JSON, after the
// frame-rate corrections the playback would apply (NTSC first, then RUNO).
#include <cstdio>
#include <string>

#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {

int runTables(const std::vector<std::string>& args);

const Command kTables{"tables", "korvel-tool tables FILE [--ntsc] [--runo]",
                      "Prints the video, audio and audio clock sizes of every frame as JSON.",
                      runTables};

// Writes one member of the JSON object. The caller prints the braces, and last leaves out the
// comma after the final member. A count of 0 gives an empty array.
void printTable(const char* name, const uint32_t* table, uint32_t count, bool last) {
  std::printf("\"%s\": [", name);
  // The separator goes before each value but the first, so 5, 6 and 7 print as 5, 6, 7 with no
  // trailing comma.
  for (uint32_t k = 0; k < count; ++k) std::printf(k == 0 ? "%u" : ", %u", table[k]);
  std::printf(last ? "]" : "], ");
}

int runTables(const std::vector<std::string>& args) {
  if (wantsHelp(kTables, args)) return 0;
  const std::string* path = nullptr;
  bool ntsc = false;
  bool runo = false;
  for (const std::string& a : args) {
    if (a == "--ntsc") {
      ntsc = true;
    } else if (a == "--runo") {
      runo = true;
    } else if (path == nullptr && !(a.size() > 1 && a[0] == '-')) {
      // Points into args, which outlives this call. Once it is set, a second path falls through to
      // the usage error.
      path = &a;
    } else {
      return usageError(kTables);
    }
  }
  if (path == nullptr) return usageError(kTables);

  Movie movie;
  if (!openMovie(path->c_str(), movie) || !readFrameTables(movie)) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  // The options were only noted while parsing, so their order on the command line does not change
  // the order of the corrections. Both work on the movie itself and must come before the tables
  // are printed.
  if (ntsc) applyNtscCorrection(movie);
  if (runo) applyRunoCorrection(movie);
  // One count serves all three tables, so entry k in each belongs to frame k.
  const uint32_t count = movie.info.frameCount;
  std::printf("{");
  printTable("videoSizes", movie.tables.videoSizes, count, false);
  printTable("audioSizes", movie.tables.audioSizes, count, false);
  printTable("audioPlaySizes", movie.tables.audioPlaySizes, count, true);
  std::printf("}\n");
  releaseMovie(movie);
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(tables, kTables);

}  // namespace korvel::tool

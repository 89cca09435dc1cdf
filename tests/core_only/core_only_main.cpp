// The portable core with the memory backends only: no SDL, no GTK, no test framework.
// Writes a small QEM movie, plays it through runProgram over the memory display (the
// memory sound device plays only as a test moves it, so the movie plays without), and checks the present log: the preview line and one line per
// frame, each with a picture checksum. Exit status 0 when all of that holds.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "authoring/movie_writer.h"
#include "platform/memory/memory_backend.h"

int main() {
  using namespace korvel;
  const std::string dir = std::string(KORVEL_TEST_OUTPUT_DIR) + "/";
  const std::string movie = dir + "core_only.qem";
  const std::string log = dir + "core_only.log";
  std::remove(log.c_str());

  MovieSpec spec;
  spec.width = 32;
  spec.height = 24;
  spec.wideSource = 0;
  spec.sampleCode = 2;
  spec.channels = 1;
  spec.rate = 22050;
  spec.audioChunkBytes = 736;
  std::vector<MovieFrameData> frames;
  for (int f = 0; f < 6; ++f) {
    std::vector<uint16_t> pixels(spec.width * spec.height, storedPixel(f * 5, 63 - f * 9, 31 - f * 4));
    frames.push_back({rawPictureChunk(pixels), std::vector<uint8_t>(736, static_cast<uint8_t>(f * 20)), -1});
  }
  if (!writeMovie(movie, spec, frames)) {
    std::fprintf(stderr, "cannot write %s\n", movie.c_str());
    return 1;
  }

  useDisplayOps(memoryDisplayOps());
  useEventOps(memoryEventOps());
  runProgram({"-i", movie, "-np", "-nl", "-ns", "--present-log", log});

  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() != frames.size() + 1) {
    std::fprintf(stderr, "present log has %zu lines, expected %zu\n", lines.size(), frames.size() + 1);
    return 1;
  }
  // Lines: index, ms since the pass began, ms of audio played (-1: no sound), drops, CRC.
  for (const std::string& line : lines) {
    const std::string crc = line.substr(line.rfind('\t') + 1);
    if (crc.size() != 8 || crc == "00000000") {
      std::fprintf(stderr, "no picture was presented: %s\n", line.c_str());
      return 1;
    }
  }
  std::printf("core only: %zu pictures presented\n", lines.size());
  return 0;
}

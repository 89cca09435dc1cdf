// Opening a movie of any container and reading its frame tables.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::MemoryFile file(data, size);
  korvel::Movie movie;
  if (korvel::openMovie(file.path(), movie) == 1 && korvel::readFrameTables(movie) == 1) {
    // Both frame-rate corrections rewrite the audio play sizes from the tables.
    korvel::applyNtscCorrection(movie);
    korvel::applyRunoCorrection(movie);
  }
  korvel::releaseMovie(movie);
  return 0;
}

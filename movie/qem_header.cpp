// The QEM header: a fixed block of 192 bytes behind which the raw preview picture lies.
#include <cstdint>

#include "base/last_error.h"
#include "movie/header_checks.h"
#include "movie/movie_open.h"

namespace korvel {

namespace {

// Takes the rest of the 192-byte block in one read, checks the revision byte, spreads thirteen
// consecutive big-endian words over the movie's info and pcm, and returns the verdict of
// checkMovieLimits on them.
constexpr std::size_t kHeaderBytes = 192;
constexpr std::size_t kMagicBytes = 4;  // "QEM" and "F"
constexpr std::size_t kRevisionOffset = 137;
constexpr std::size_t kFieldsOffset = 140;

uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

int readQemHeader(Movie& movie) {
  MovieInfo& info = movie.info;
  info.container = QEM;

  uint8_t header[kHeaderBytes];
  // The magic bytes are already consumed, so the read lands at header + 4 and every offset here
  // counts from the file's start; header[0] to header[3] stay unset.
  const std::size_t rest = kHeaderBytes - kMagicBytes;
  if (readFile(movie.file, header + kMagicBytes, rest) != static_cast<int64_t>(rest)) {
    setLastError("header read error");
    return 0;
  }
  if (header[kRevisionOffset] != 2) {
    setLastError("no QEM revision 2");
    return 0;
  }

  // Listed in file order: 13 words of 4 bytes fill bytes 140 to 191, so one more entry would read
  // past the header.
  uint32_t* const fields[] = {&info.dataOffset, &info.tableOffset, &info.frameCount,
                              &info.width,      &info.height,      &info.wideSource,
                              &info.codec,      &info.timeBase,    &info.framePeriod,
                              &movie.pcm.sampleCode, &movie.pcm.channels, &movie.pcm.rate,
                              &info.audioChunkBytes};
  const uint8_t* p = header + kFieldsOffset;
  for (uint32_t* field : fields) {
    *field = bigEndian32(p);
    p += 4;
  }
  info.previewOffset = kHeaderBytes;
  return checkMovieLimits(info, fileLength(movie.file));
}

}  // namespace korvel

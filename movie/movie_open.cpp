// openMovie: container detection by the magic bytes at the start of the file.
#include <cstring>

#include "base/last_error.h"
#include "movie/movie_open.h"
#include "platform/alloc.h"

namespace korvel {

namespace {

// Reads exactly count bytes; 0 with "header read error" otherwise.
int readMagic(FileHandle& file, uint8_t* bytes, std::size_t count) {
  if (readFile(file, bytes, count) != static_cast<int64_t>(count)) {
    setLastError("header read error");
    return 0;
  }
  return 1;
}

int readHeaderByMagic(Movie& movie) {
  uint8_t magic[3];
  if (!readMagic(movie.file, magic, 3)) return 0;
  if (std::memcmp(magic, "QEM", 3) == 0) {
    // A file that ends after "QEM" fails the comparison like any other byte.
    if (readByte(movie.file) == 'F') return readQemHeader(movie);
  } else if (std::memcmp(magic, "BoK", 3) == 0) {
    return readGorHeader(movie);
  } else if (std::memcmp(magic, "LUB", 3) == 0) {
    uint8_t version[3];
    if (!readMagic(movie.file, version, 3)) return 0;
    if (std::memcmp(version, "001", 3) == 0) return readLubHeader(movie);
  }
  setLastError("unknown header error");
  return 0;
}

}  // namespace

int openMovie(const char* path, Movie& movie) {
  releaseMovie(movie);
  movie.info = MovieInfo{};
  movie.pcm = PcmFormat{};
  movie.packedAudio = false;
  const char* reason = nullptr;
  if (!openFileRead(path, movie.file, &reason)) {
    reportReason("file open error: %s: %s", path != nullptr ? path : "", reason != nullptr ? reason : "");
    setLastError("file open error");
    return 0;
  }
  if (!readHeaderByMagic(movie)) return 0;
  // A movie that stores no audio after its frames has nothing to play or to pace by:
  // it plays silently, paced by the tick counter, whatever sound type it names.
  if (movie.info.audioChunkBytes == 0) movie.pcm = PcmFormat{};
  return 1;
}

int openMovie(const char* path) { return openMovie(path, theMovie); }

void releaseMovie(Movie& movie) {
  closeFile(movie.file);
  freeAndNull(movie.tables.videoSizes);
  freeAndNull(movie.tables.audioSizes);
  freeAndNull(movie.tables.audioPlaySizes);
}

}  // namespace korvel

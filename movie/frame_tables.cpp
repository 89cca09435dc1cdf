// The per-frame size tables of the three containers.
//
// Every table size is checked against the file's length before anything is allocated,
// so that the three tables of frameCount entries never outgrow what the file holds.
#include "movie/frame_tables.h"

#include <algorithm>
#include <initializer_list>

#include "base/last_error.h"
#include "movie/header_checks.h"
#include "platform/alloc.h"

namespace korvel {

namespace {

// Allocates the three tables zero-filled, in order. At least one entry each, so that a
// movie without frames still has tables. 0 with "malloc error"; the tables made so far
// stay for the teardown.
int allocateTables(Movie& movie, TableAllocator allocate) {
  FrameTables& t = movie.tables;
  freeAndNull(t.videoSizes);
  freeAndNull(t.audioSizes);
  freeAndNull(t.audioPlaySizes);
  const std::size_t entries = movie.info.frameCount != 0 ? movie.info.frameCount : 1;
  for (uint32_t** table : {&t.videoSizes, &t.audioSizes, &t.audioPlaySizes}) {
    *table = allocate(entries);
    if (*table == nullptr) {
      setLastError("malloc error");
      return 0;
    }
  }
  return 1;
}

// Reads count big-endian entries of `width` bytes into table, in one read, and widens
// them in place. false when the read fails or ends early.
bool readBigEndianTable(FileHandle& file, uint32_t* table, uint32_t count, unsigned width) {
  const std::size_t bytes = std::size_t{count} * width;
  auto* raw = reinterpret_cast<uint8_t*>(table);
  if (readFile(file, raw, bytes) != static_cast<int64_t>(bytes)) return false;
  if (width == 4) {
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* p = raw + 4 * std::size_t{k};
      table[k] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
  } else {
    // Entry k's two bytes lie at 2k, below where the wide entry k goes: widen from the
    // last entry down so that no entry is overwritten before it is read.
    for (uint32_t k = count; k-- > 0;) {
      const uint8_t* p = raw + 2 * std::size_t{k};
      table[k] = (uint32_t{p[0]} << 8) | p[1];
    }
  }
  return true;
}

void fillAudioSizes(Movie& movie) {
  for (uint32_t k = 0; k < movie.info.frameCount; ++k) {
    movie.tables.audioSizes[k] = movie.info.audioChunkBytes;
    movie.tables.audioPlaySizes[k] = movie.info.audioChunkBytes;
  }
}

int readQemTables(Movie& movie, TableAllocator allocate) {
  const MovieInfo& info = movie.info;
  const int64_t length = fileLength(movie.file);
  const uint64_t tableBytes = uint64_t{info.frameCount} * 4;
  if (length < 0 || uint64_t{info.tableOffset} + tableBytes > static_cast<uint64_t>(length)) {
    setLastError("frame table read error");
    return 0;
  }
  if (uint64_t{info.tableOffset} + 2 * tableBytes > static_cast<uint64_t>(length)) {
    setLastError("PCM table read error");
    return 0;
  }
  if (!allocateTables(movie, allocate)) return 0;
  FrameTables& t = movie.tables;
  if (seekFileTo(movie.file, info.tableOffset) < 0 ||
      !readBigEndianTable(movie.file, t.videoSizes, info.frameCount, 4)) {
    setLastError("frame table read error");
    return 0;
  }
  if (!readBigEndianTable(movie.file, t.audioSizes, info.frameCount, 4)) {
    setLastError("PCM table read error");
    return 0;
  }
  // The audio clock steps by what the frame really queues: never more than the chunk
  // holds, as the queue clamps it, or the clock would wait for sound that never comes.
  for (uint32_t k = 0; k < info.frameCount; ++k) t.audioPlaySizes[k] = std::min(t.audioSizes[k], info.audioChunkBytes);
  return 1;
}

int readGorTables(Movie& movie, TableAllocator allocate) {
  if (!allocateTables(movie, allocate)) return 0;
  for (uint32_t k = 0; k < movie.info.frameCount; ++k) movie.tables.videoSizes[k] = kGorPictureBytes;
  fillAudioSizes(movie);
  return 1;
}

}  // namespace

uint32_t* allocateTable(std::size_t entries) { return allocZeroedArray<uint32_t>(entries); }

int readLubFrameTable(Movie& movie) { return readLubFrameTable(movie, allocateTable); }

int readLubFrameTable(Movie& movie, TableAllocator allocate) {
  const int64_t position = filePositionOf(movie.file);
  const int64_t length = fileLength(movie.file);
  if (position < 0 || length < 0 ||
      position + 2 * int64_t{movie.info.frameCount} > length) {
    setLastError("FRAME table read error");
    return 0;
  }
  if (!allocateTables(movie, allocate)) return 0;
  if (!readBigEndianTable(movie.file, movie.tables.videoSizes, movie.info.frameCount, 2)) {
    setLastError("FRAME table read error");
    return 0;
  }
  fillAudioSizes(movie);
  return 1;
}

int readFrameTables(Movie& movie) { return readFrameTables(movie, allocateTable); }

int readFrameTables(Movie& movie, TableAllocator allocate) {
  switch (movie.info.container) {
    case LUB:
      return 1;  // made while the header was read
    case GOR:
      return readGorTables(movie, allocate);
    case QEM:
      break;
  }
  return readQemTables(movie, allocate);
}

int readFrameTables() { return readFrameTables(theMovie); }

}  // namespace korvel

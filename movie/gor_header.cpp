// The GOR header, alone in a GOR file or embedded in a LUB file.
#include <cstdint>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/header_checks.h"
#include "movie/movie_open.h"

namespace korvel {

int readGorFields(FileHandle& file, const char* pressedMessage, GorFields& fields,
                  bool& failed) {
  if (!skipTextLine(file)) return 0;
  if (readU32(file, failed) != kGorPictureBytes) {
    setLastError("GOR head error");
    return 0;
  }
  fields.previewOffset = filePosition(file);
  if (seekFileBy(file, kGorPictureBytes) < 0) failed = true;
  readU32(file, failed);  // skipped
  if (readU32(file, failed) != 0) {
    setLastError(pressedMessage);
    return 0;
  }
  fields.audioSize = readU32(file, failed);
  // The preview's own audio is not played; a size beyond the end of the file makes the
  // next read fail.
  if (seekFileBy(file, fields.audioSize) < 0) failed = true;
  fields.framePeriod = readU32(file, failed);
  fields.soundType = readU32(file, failed);
  fields.frameCount = readU32(file, failed);
  return 1;
}

int readGorHeader(Movie& movie) {
  MovieInfo& info = movie.info;
  info.container = GOR;
  bool failed = false;
  GorFields fields;
  if (!readGorFields(movie.file, "not support pressed GOR", fields, failed)) return 0;
  if (!setSoundType(fields.soundType, movie.pcm)) return 0;
  if (failed) {
    setLastError("header read error");
    return 0;
  }
  info.previewOffset = fields.previewOffset;
  info.audioChunkBytes = fields.audioSize;
  info.framePeriod = fields.framePeriod;
  info.timeBase = 60;
  info.frameCount = fields.frameCount;
  info.dataOffset = filePosition(movie.file);
  info.width = 128;
  info.height = 120;
  info.wideSource = 1;
  info.codec = 0;
  const int64_t length = fileLength(movie.file);
  if (!checkMovieLimits(info, length)) return 0;
  limitGorFrameCount(info, length);
  return 1;
}

}  // namespace korvel

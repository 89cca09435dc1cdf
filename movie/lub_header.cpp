// The LUB header: a short block, an embedded GOR header and the 16-bit frame table.
#include <cstdint>
#include <cstring>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/header_checks.h"
#include "movie/movie_open.h"

namespace korvel {

namespace {

// Bits 30 and 31 of the audio chunk size field mark packed (4-bit) audio.
constexpr uint32_t kPackedAudioBits = 0xC0000000u;

}  // namespace

int readLubHeader(Movie& movie) {
  MovieInfo& info = movie.info;
  FileHandle& file = movie.file;
  info.container = LUB;
  bool failed = false;

  readU32(file, failed);  // skipped
  const uint8_t revisionHigh = readByte(file, failed);
  const uint8_t revisionLow = readByte(file, failed);
  if (revisionHigh != 0 || revisionLow != 4) {
    setLastError("bad LUB revision");
    return 0;
  }
  info.frameCount = readU16(file, failed);
  const uint32_t audioField = readU32(file, failed);
  movie.packedAudio = (audioField & kPackedAudioBits) != 0;
  info.audioChunkBytes = audioField & ~kPackedAudioBits;

  readU32(file, failed);  // skipped
  uint8_t skipped[23];
  if (readFile(file, skipped, sizeof skipped) != static_cast<int64_t>(sizeof skipped)) {
    setLastError("header read error");
    return 0;
  }
  readU32(file, failed);  // skipped

  uint8_t magic[3];
  if (readFile(file, magic, sizeof magic) != static_cast<int64_t>(sizeof magic)) {
    setLastError("header read error");
    return 0;
  }
  if (std::memcmp(magic, "BoK", 3) != 0) {
    setLastError("LUB:BoK header error");
    return 0;
  }

  GorFields fields;
  if (!readGorFields(file, "LUB:not support pressed GOR", fields, failed)) return 0;
  if (!setSoundType(fields.soundType, movie.pcm)) return 0;
  if (movie.packedAudio && movie.pcm.sampleCode == 2) movie.pcm.sampleCode = 3;
  if (failed) {
    setLastError("header read error");
    return 0;
  }
  // The embedded GOR header's audio size and frame count do not apply: the LUB header's
  // own fields do.
  info.previewOffset = fields.previewOffset;
  info.framePeriod = fields.framePeriod;
  info.timeBase = 60;
  info.width = 128;
  info.height = 120;
  info.wideSource = 1;
  info.codec = 16;
  if (!checkMovieLimits(info, fileLength(file))) return 0;

  if (!readLubFrameTable(movie)) return 0;
  info.dataOffset = filePosition(file);
  return 1;
}

}  // namespace korvel

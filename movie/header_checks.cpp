/*
 * Guards the header readers against values the file cannot back up. readGorHeader skips the text
 * line first, and once its fields are read it checks the limits and then cuts the frame count.
 */
#include "movie/header_checks.h"

#include <cstring>

#include "base/last_error.h"

namespace korvel {

int skipTextLine(FileHandle& file) {
  // Read in blocks and step back to the byte after the line feed: a long line costs a few
  // reads, not one read per byte.
  uint8_t block[4096];
  for (;;) {
    int64_t got = readFile(file, block, sizeof block);
    if (got <= 0) {
      setLastError("header read error");
      return 0;
    }
    const void* lineFeed = std::memchr(block, 0x0A, static_cast<std::size_t>(got));
    if (lineFeed != nullptr) {
      int64_t used = static_cast<const uint8_t*>(lineFeed) - block + 1;
      // Zero or negative: with 4096 bytes read and the line feed at index 9, it steps back 4086.
      if (seekFileBy(file, used - got) < 0) {
        setLastError("header read error");
        return 0;
      }
      return 1;
    }
  }
}

int checkMovieLimits(const MovieInfo& info, int64_t fileLength) {
  // A failed length query counts as an empty file, which no picture fits.
  const uint64_t length = fileLength > 0 ? static_cast<uint64_t>(fileLength) : 0;
  const uint64_t pixels = uint64_t{info.width} * info.height;
  // The preview takes two bytes a pixel and must end inside the file.
  if (pixels == 0 || pixels > kMaxPicturePixels ||
      uint64_t{info.previewOffset} + 2 * pixels > length) {
    setLastError("bad picture size");
    return 0;
  }
  if (info.timeBase == 0 || info.framePeriod == 0) {
    setLastError("bad frame rate");
    return 0;
  }
  if (info.audioChunkBytes > length) {
    setLastError("bad audio chunk size");
    return 0;
  }
  return 1;
}

void limitGorFrameCount(MovieInfo& info, int64_t fileLength) {
  const uint64_t frameBytes = uint64_t{kGorPictureBytes} + info.audioChunkBytes;
  // The comparison keeps the unsigned subtraction from wrapping.
  const uint64_t rest =
      fileLength > info.dataOffset ? static_cast<uint64_t>(fileLength) - info.dataOffset : 0;
  // Rounds up, so a last frame cut short still counts: data for 2.5 frames gives 3.
  const uint64_t framesInFile = (rest + frameBytes - 1) / frameBytes;
  if (info.frameCount > framesInFile) info.frameCount = static_cast<uint32_t>(framesInFile);
}

}  // namespace korvel

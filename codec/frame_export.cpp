#include "codec/frame_export.h"

#include <algorithm>
#include <vector>

#include "base/last_error.h"
#include "codec/picture_sequence.h"

namespace korvel {

namespace {

// Reads exactly bytes into chunk from the current position; false when the file does
// not hold them. The buffer never grows beyond what the file holds.
bool readChunk(FileHandle& file, int64_t fileBytes, uint64_t bytes, std::vector<uint8_t>& chunk) {
  const int64_t position = filePositionOf(file);
  if (position < 0 || bytes > static_cast<uint64_t>(fileBytes - std::min(position, fileBytes))) return false;
  chunk.resize(static_cast<std::size_t>(bytes));
  return readFile(file, chunk.data(), chunk.size()) == static_cast<int64_t>(bytes);
}

bool writePicture(const uint16_t* pixels, std::size_t count, std::FILE* out) {
  std::vector<uint8_t> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(pixels[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

}  // namespace

int exportFrames(Movie& movie, const FrameExportOptions& options, std::FILE* out) {
  const std::size_t pixels = static_cast<std::size_t>(movie.info.width) * movie.info.height;
  return decodeMoviePictures(movie, options,
                             [&](uint32_t, const uint16_t* picture) { return writePicture(picture, pixels, out); });
}

int decodeMoviePictures(Movie& movie, const FrameExportOptions& options, const PictureSink& sink) {
  const MovieInfo& info = movie.info;
  const int64_t fileBytes = fileLength(movie.file);
  const uint64_t pictureBytes = static_cast<uint64_t>(info.width) * info.height * 2;
  // Every movie stores a raw preview picture, so a picture larger than the file is not
  // to be believed (and not to be allocated).
  if (fileBytes < 0 || pictureBytes > static_cast<uint64_t>(fileBytes)) {
    setLastError("frame read error");
    return 0;
  }
  // One table per layout, built on first use: a tool or fuzzer decodes many movies.
  static PixelLut luts[2];
  static bool built[2] = {false, false};
  const int layout = options.rgb555 != 0 ? 1 : 0;
  if (!built[layout]) {
    buildPixelLut(luts[layout], layout);
    built[layout] = true;
  }
  const PixelLut& lut = luts[layout];
  PictureSequence sequence;
  startPictureSequence(sequence, info, lut, options.afterPreview ? 1 : 0);
  std::vector<uint8_t> chunk;

  if (options.previewOnly || options.afterPreview) {
    if (seekFileTo(movie.file, info.previewOffset) < 0 || !readChunk(movie.file, fileBytes, pictureBytes, chunk)) {
      setLastError("frame read error");
      return 0;
    }
    decodeSequencePicture(sequence, 1, chunk.data(), chunk.size());
    if (options.previewOnly) {
      if (!sink(0, shownPicture(sequence))) {
        setLastError("frame write error");
        return 0;
      }
      return 1;
    }
  }

  if (seekFileTo(movie.file, info.dataOffset) < 0) {
    setLastError("frame read error");
    return 0;
  }
  for (uint32_t k = 0; k < info.frameCount; ++k) {
    const uint64_t size = movie.tables.videoSizes != nullptr ? movie.tables.videoSizes[k] : 0;
    if (!readChunk(movie.file, fileBytes, size, chunk)) {
      setLastError("frame read error");
      return 0;
    }
    decodeSequencePicture(sequence, 0, chunk.data(), chunk.size());
    if (!sink(k, shownPicture(sequence))) {
      setLastError("frame write error");
      return 0;
    }
    // The frame's audio follows its video chunk.
    if (seekFileBy(movie.file, info.audioChunkBytes) < 0) {
      setLastError("frame read error");
      return 0;
    }
  }
  return 1;
}

}  // namespace korvel

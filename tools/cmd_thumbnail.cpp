// korvel-tool thumbnail: one picture of a movie for file managers, the frame at a tenth
// of its length (the preview when it has no frames), widened 5/4 when the movie is
// shown wide, its longer side SIZE pixels.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "codec/display_rgb.h"
#include "codec/frame_export.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "tools/png_writer.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {

int runThumbnail(const std::vector<std::string>& args);

const Command kThumbnail{"thumbnail", "korvel-tool thumbnail FILE OUT.png [SIZE]",
                         "Writes a PNG of the frame at a tenth of the movie (the preview when it has no frames), "
                         "5/4 as wide when the movie is shown wide, its longer side SIZE pixels (256; 1 to 4096).",
                         runThumbnail};

constexpr long kMaxThumbnailSide = 4096;

bool parseSize(const std::string& text, uint32_t& size) {
  if (text.empty() || text.size() > 5) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 1 || v > kMaxThumbnailSide) return false;
  size = static_cast<uint32_t>(v);
  return true;
}

// The picture to show: frame frameCount / 10 when the frames decode up to it, else the
// preview (a damaged movie still gets a thumbnail when its preview can be read).
bool thumbnailPicture(Movie& movie, std::vector<uint16_t>& picture) {
  const MovieInfo& info = movie.info;
  const size_t pixels = static_cast<size_t>(info.width) * info.height;
  auto keep = [&](const uint16_t* p) { picture.assign(p, p + pixels); };
  if (info.frameCount > 0 && readFrameTables(movie) == 1) {
    const uint32_t target = info.frameCount / 10;
    bool found = false;
    decodeMoviePictures(movie, FrameExportOptions{}, [&](uint32_t k, const uint16_t* p) {
      if (k < target) return true;
      keep(p);
      found = true;
      return false;  // stops the decoding here
    });
    if (found) return true;
  }
  FrameExportOptions preview;
  preview.previewOnly = true;
  bool found = false;
  decodeMoviePictures(movie, preview, [&](uint32_t, const uint16_t* p) {
    keep(p);
    found = true;
    return true;
  });
  return found;
}

int runThumbnail(const std::vector<std::string>& args) {
  if (wantsHelp(kThumbnail, args)) return 0;
  uint32_t size = 256;
  if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !parseSize(args[2], size))) {
    return usageError(kThumbnail);
  }
  clearLastError();
  Movie movie;
  if (openMovie(args[0].c_str(), movie) != 1) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  const MovieInfo info = movie.info;
  std::vector<uint16_t> picture;
  const bool decoded = thumbnailPicture(movie, picture);
  releaseMovie(movie);
  if (!decoded) return failWithLastError("frame read error");

  // The shown shape: 5/4 as wide for wide movies, then the longer side to size.
  const uint64_t shownWidth = info.wideSource == 1 ? (static_cast<uint64_t>(info.width) * 5 + 2) / 4 : info.width;
  const uint64_t shownHeight = info.height;
  uint64_t outWidth = size, outHeight = size;
  if (shownWidth >= shownHeight) {
    outHeight = (shownHeight * size + shownWidth / 2) / shownWidth;
  } else {
    outWidth = (shownWidth * size + shownHeight / 2) / shownHeight;
  }
  if (outWidth == 0) outWidth = 1;
  if (outHeight == 0) outHeight = 1;
  const std::vector<uint16_t> scaled =
      scalePictureNearest(picture.data(), info.width, info.height, static_cast<uint32_t>(outWidth),
                          static_cast<uint32_t>(outHeight));
  if (!writePng(args[1], static_cast<int>(outWidth), static_cast<int>(outHeight), 3,
                rgb24FromDisplayPixels(scaled.data(), scaled.size(), 0))) {
    return 1;  // the reason is on standard error
  }
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(thumbnail, kThumbnail);

}  // namespace korvel::tool

// Decoding every frame of a movie as the player does: the first input byte chooses the
// pixel layout (bit 0) and software scaling (bit 1) with its zoom (bits 2-3) and the
// wide setting (bit 4); the rest is the movie file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/frame_export.h"
#include "display/display_layout.h"
#include "display/frame_scalers.h"
#include "fuzz/fuzz_file.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  korvel::fuzz::MemoryFile file(data + 1, size - 1);
  korvel::Movie movie;
  if (korvel::openMovie(file.path(), movie) == 1 && korvel::readFrameTables(movie) == 1) {
    korvel::FrameExportOptions options;
    options.rgb555 = flags & 1;
    options.afterPreview = (flags & 2) != 0;
    korvel::PlayerSettings settings;
    settings.scale = 1 + (flags >> 2) % 3;
    settings.wide = (flags >> 4) & 1;
    // Wide enough for three copies of a 128 x 120 movie widened 5/4 and zoomed 3 times.
    settings.screenWidth = 640;
    settings.screenHeight = 480;
    const korvel::DisplayLayout layout = korvel::computeLayout(settings, movie.info);
    std::vector<uint16_t> screen;
    if (options.afterPreview && layout.softwareScale == 1) {
      screen.assign(static_cast<size_t>(settings.screenWidth) * settings.screenHeight, 0);
    }
    korvel::decodeMoviePictures(movie, options, [&](uint32_t, const uint16_t* picture) {
      if (!screen.empty()) {
        korvel::scaleFrame(picture, movie.info.width, movie.info.height, screen.data(), settings.screenWidth, layout,
                           settings.scale, options.rgb555);
      }
      return true;
    });
  }
  korvel::releaseMovie(movie);
  return 0;
}

// Writing a movie's decoded pictures to a file: korvel-tool frames.
//
// The pictures are decoded as the player decodes them (PictureSequence), starting from
// zero-filled picture buffers, and written as raw little-endian 16-bit display pixels,
// width x height per picture, rows from the top.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "movie/movie_info.h"

namespace korvel {

struct FrameExportOptions {
  int rgb555 = 0;             // display pixel layout: 0 is 5-6-5, 1 is 5-5-5
  bool previewOnly = false;   // only the preview picture
  bool afterPreview = false;  // the converted preview is in currentFrame before frame 0
};

// Works on an open movie whose frame tables have been read. 1, or 0 with LastError set:
// "frame read error" when a picture's chunk is not in the file (the pictures before it
// have been written), "frame write error" when out cannot be written.
int exportFrames(Movie& movie, const FrameExportOptions& options, std::FILE* out);

// The same decoding, handing each picture (width x height display pixels) to sink with
// its frame index (the preview alone: index 0). sink returns false to stop with
// "frame write error". 1, or 0 with LastError set as for exportFrames.
using PictureSink = std::function<bool(uint32_t index, const uint16_t* pixels)>;
int decodeMoviePictures(Movie& movie, const FrameExportOptions& options, const PictureSink& sink);

}  // namespace korvel

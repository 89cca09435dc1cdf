// Checks shared by the three header readers: the GOR text line and the limits that a
// header must meet before any buffer is sized from it.
#pragma once

#include <cstdint>

#include "movie/movie_info.h"

namespace korvel {

// The largest picture (width * height pixels) whose ring slot of 3 * width * height + 32
// bytes still fits a signed 32-bit size.
constexpr uint64_t kMaxPicturePixels = (0x7FFFFFFFull - 32) / 3;

// Bytes of one raw 128 x 120 picture of a GOR or LUB movie.
constexpr uint32_t kGorPictureBytes = 30720;

// Skips all bytes through the first line feed. 0 with "header read error" when the file
// ends before one.
int skipTextLine(FileHandle& file);

// Refuses a movie that cannot be played or whose buffers the file cannot justify:
// "bad picture size" (width or height 0, a picture too large for a ring slot, or a raw
// preview picture that does not lie inside the file), "bad frame rate" (timeBase or
// framePeriod 0), "bad audio chunk size" (an audio chunk longer than the whole file).
int checkMovieLimits(const MovieInfo& info, int64_t fileLength);

// GOR: the header's frame count has nothing to check it against, so only the frames
// whose chunks start inside the file count.
void limitGorFrameCount(MovieInfo& info, int64_t fileLength);

}  // namespace korvel

namespace korvel {

// The fields of a GOR header that its readers keep.
struct GorFields {
  uint32_t previewOffset = 0;
  uint32_t audioSize = 0;  // n: the preview's audio, and in a GOR file every frame's
  uint32_t framePeriod = 0;
  uint32_t soundType = 0;
  uint32_t frameCount = 0;  // ignored inside a LUB file
};

// Reads a GOR header from just behind its "BoK" magic up to the end of its frame count.
// Failed checks give "GOR head error" or pressedMessage (compression not 0); a failed read
// where no check follows sets failed and "header read error" and reading goes on.
int readGorFields(FileHandle& file, const char* pressedMessage, GorFields& fields,
                  bool& failed);

}  // namespace korvel

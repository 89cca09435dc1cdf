// Decoding a movie's pictures one after another outside a playback, for the tools and
// the tests: the same decodeFrame calls the player makes, over picture buffers and a
// frame surface of plain memory owned by the PictureSequence.
//
// Written and read by its one user (a tool command or a test); nothing else shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/pixel_lut.h"
#include "movie/movie_info.h"

namespace korvel {

struct PictureSequence {
  MovieInfo info;
  const PixelLut* lut = nullptr;
  int32_t softwareScale = 0;  // 1: pictures stay in currentFrame, as with software scaling
  std::vector<uint16_t> bufferA;  // the two picture buffers, zero-filled at the start
  std::vector<uint16_t> bufferB;
  std::vector<uint16_t> surface;  // the frame surface, pitch = width
  uint16_t* currentFrame = nullptr;
  uint16_t* previousFrame = nullptr;
};

// Pixels of one picture buffer: width x height and 16 spare pixels (32 bytes), as the
// playback allocates them.
std::size_t pictureBufferPixels(const MovieInfo& info);

// Sets up zero-filled buffers for the movie.
void startPictureSequence(PictureSequence& sequence, const MovieInfo& info, const PixelLut& lut,
                          int32_t softwareScale);
// decodeFrame for one chunk; preview 1 for the raw preview picture.
void decodeSequencePicture(PictureSequence& sequence, int preview, const uint8_t* chunk,
                           std::size_t length, int32_t dropFrame = 0);
// The picture the player would show now: the frame surface, or currentFrame when the
// pictures stay there. width x height pixels, rows packed.
const uint16_t* shownPicture(const PictureSequence& sequence);

}  // namespace korvel

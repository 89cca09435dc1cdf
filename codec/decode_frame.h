// decodeFrame: turns one frame's video chunk into a picture of display pixels.
//
// The playback calls decodeFrame(0) for the frame at showIndex before the frame step,
// and decodeFrame(1) once at setup for the raw preview picture. Compressed frames are
// decoded into currentFrame after the two picture buffers have exchanged roles, since
// they copy from the picture before; raw pictures never exchange the buffers. With
// softwareScale 0 the picture then goes into the locked frame surface; with 1 it stays in
// currentFrame for the row scalers. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/pixel_lut.h"
#include "platform/surface_locker.h"
#include "movie/movie_info.h"

namespace korvel {

enum class FrameCoding { Raw, Nibble, Run, Lub };

// Which coding a chunk has: preview or codec 0 raw; LUB movies LUB; otherwise run when
// any of the chunk's first 4 bytes is not zero, else nibble (the bytes a shorter chunk
// lacks count as zero).
FrameCoding frameCoding(const MovieInfo& info, int preview, const uint8_t* chunk, std::size_t length);

// Everything one decodeFrame call works on. The two picture buffers are passed by
// reference (pointers to the caller's pointers) so that the caller sees the exchange;
// each holds width x height pixels.
struct DecodeContext {
  const MovieInfo* info;
  uint16_t** currentFrame;
  uint16_t** previousFrame;
  const uint8_t* chunk;
  std::size_t chunkLength;
  const PixelLut* lut;
  int32_t dropFrame;      // 1: decode what later frames need, show nothing
  int32_t softwareScale;  // 1: the picture stays in currentFrame
  SurfaceLocker locker;   // the frame surface (softwareScale 0)
};

// Always 1. When the frame surface stays locked past lockRetrying's limit, the picture
// is not copied into it (the frame is still decoded).
int decodeFrame(int preview, const DecodeContext& context);


}  // namespace korvel

/*
 * Picks the coding of one chunk, runs the matching decoder and delivers the picture. Raw chunks
 * are converted straight into their destination and return early. Compressed ones are first
 * decoded into the packed current buffer, because the codecs copy from pixels already written
 * there, and reach the surface by a separate copy.
 */
#include "codec/decode_frame.h"

#include <utility>

#include "codec/frame_codecs.h"
#include "codec/ref_offsets.h"

namespace korvel {

FrameCoding frameCoding(const MovieInfo& info, int preview, const uint8_t* chunk, std::size_t length) {
  // Tested before the container, so the preview of a LUB movie is raw too.
  if (preview != 0 || info.codec == 0) return FrameCoding::Raw;
  if (info.container == LUB) return FrameCoding::Lub;
  for (std::size_t i = 0; i < 4 && i < length; ++i) {
    // 00 00 00 05 is a run chunk of 5 opcodes; a run count of 0 would read as nibble.
    if (chunk[i] != 0) return FrameCoding::Run;
  }
  return FrameCoding::Nibble;
}

int decodeFrame(int preview, const DecodeContext& c) {
  const MovieInfo& info = *c.info;
  const FrameCoding coding = frameCoding(info, preview, c.chunk, c.chunkLength);
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;

  if (coding == FrameCoding::Raw) {
    // Leaves before any conversion, so buffers and surface keep what they held.
    if (c.dropFrame == 1) return 1;
    if (c.softwareScale == 1) {
      convertRawFrame(c.chunk, c.chunkLength, *c.currentFrame, info.width, info.height,
                      static_cast<int32_t>(info.width), *c.lut);
      return 1;
    }
    if (!lockRetrying(c.locker, &pixels, &pitch)) return 1;
    convertRawFrame(c.chunk, c.chunkLength, pixels, info.width, info.height, pitch, *c.lut);
    c.locker.unlock(c.locker.context);
    return 1;
  }

  // The picture decoded last becomes the previous one; the new one overwrites the
  // picture before it.
  std::swap(*c.currentFrame, *c.previousFrame);
  RefOffsetTable refs;
  buildRefOffsets(refs, info.container, info.width);
  // Built after the swap because it holds copies of the pointers; taken earlier, the decoder would
  // overwrite the picture it copies from.
  const CodecPictures pictures{*c.currentFrame, *c.previousFrame, info.width, info.height};
  switch (coding) {
    case FrameCoding::Lub:
      decodeLubFrame(c.chunk, c.chunkLength, pictures, refs, *c.lut);
      break;
    case FrameCoding::Run:
      decodeRunFrame(c.chunk, c.chunkLength, pictures, refs, *c.lut);
      break;
    default:
      decodeNibbleFrame(c.chunk, c.chunkLength, pictures, refs, *c.lut);
      break;
  }
  // A dropped frame is still decoded, since later frames copy from it.
  if (c.dropFrame == 1) return 1;
  if (c.softwareScale == 1) return 1;
  if (!lockRetrying(c.locker, &pixels, &pitch)) return 1;
  copyFrameToSurface(*c.currentFrame, pixels, info.width, info.height, pitch);
  c.locker.unlock(c.locker.context);
  return 1;
}

}  // namespace korvel

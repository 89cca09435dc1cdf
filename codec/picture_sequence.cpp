/*
 * Runs decodeFrame over memory owned by one PictureSequence, so no display is needed. The sequence
 * is started first and then takes the chunks in movie order, because compressed pictures copy
 * pixels from the one before. After each chunk, shownPicture picks the buffer to look at.
 */
#include "codec/picture_sequence.h"

#include "codec/decode_frame.h"

namespace korvel {

namespace {
int lockSurface(void* context, uint16_t** pixels, int32_t* pitch) {
  auto* sequence = static_cast<PictureSequence*>(context);
  *pixels = sequence->surface.data();
  *pitch = static_cast<int32_t>(sequence->info.width);
  return 1;
}
void unlockSurface(void*) {}
}  // namespace

std::size_t pictureBufferPixels(const MovieInfo& info) {
  return static_cast<std::size_t>(info.width) * info.height + 16;
}

void startPictureSequence(PictureSequence& sequence, const MovieInfo& info, const PixelLut& lut,
                          int32_t softwareScale) {
  sequence.info = info;
  // Kept by address, so the table must outlive the sequence.
  sequence.lut = &lut;
  sequence.softwareScale = softwareScale;
  const std::size_t pixels = pictureBufferPixels(info);
  sequence.bufferA.assign(pixels, 0);
  sequence.bufferB.assign(pixels, 0);
  sequence.surface.assign(pixels, 0);
  // Taken after the assigns, which may move the vectors' storage.
  sequence.currentFrame = sequence.bufferA.data();
  sequence.previousFrame = sequence.bufferB.data();
}

void decodeSequencePicture(PictureSequence& sequence, int preview, const uint8_t* chunk,
                           std::size_t length, int32_t dropFrame) {
  // The picture pointers are passed by address, so decodeFrame can exchange them; read
  // currentFrame afterwards, not bufferA.
  const DecodeContext context{&sequence.info,
                              &sequence.currentFrame,
                              &sequence.previousFrame,
                              chunk,
                              length,
                              sequence.lut,
                              dropFrame,
                              sequence.softwareScale,
                              SurfaceLocker{lockSurface, unlockSurface, &sequence}};
  decodeFrame(preview, context);
}

const uint16_t* shownPicture(const PictureSequence& sequence) {
  return sequence.softwareScale == 1 ? sequence.currentFrame : sequence.surface.data();
}

}  // namespace korvel

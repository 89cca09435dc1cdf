/*
 * The functions gather the globals of the current playback into arguments and call the overload of
 * the same name in codec, display or sound, which the argument list selects. Two positions in the
 * ring drive them: decoding and pacing follow showIndex, the frame being shown, while
 * queueFrameAudio follows readIndex, the frame being read ahead. The pacing and queueing calls
 * test soundActive first, so a silent playback treats frames as on time and their audio as queued.
 * startSound clears that flag when the device does not start.
 */
#include "app/playback_bindings.h"

#include <algorithm>
#include <atomic>

#include "app/playback_state.h"
#include "app/playback_wait.h"
#include "codec/decode_frame.h"
#include "codec/pixel_lut.h"
#include "display/display_layout.h"
#include "display/frame_scalers.h"
#include "display/surface_lock.h"
#include "movie/movie_open.h"
#include "platform/sound.h"
#include "sound/audio_clock.h"
#include "sound/audio_queue.h"
#include "sound/sound_stream.h"

namespace korvel {

namespace {
bool soundOn() { return playbackState.soundActive.load(std::memory_order_acquire) != 0; }
}  // namespace

int decodeFrame(int preview) {
  const uint8_t* chunk = nullptr;
  std::size_t length = 0;
  // Without a ring the decoder is still called, with a null chunk and length 0; the test also
  // keeps the remainder below from dividing by zero.
  if (frameRing.slots != nullptr && frameRing.slotCount > 0) {
    const uint32_t showIndex = frameRing.showIndex.load(std::memory_order_acquire);
    // showIndex counts frames of the movie, not slots, so the remainder picks the slot: frame 19
    // in a ring of 8 lies in slot 3.
    const uint32_t slot = showIndex % static_cast<uint32_t>(frameRing.slotCount);
    chunk = frameRing.slots[slot];
    if (frameRing.slotLengths != nullptr) {
      // Capped at the slot's capacity, so that a recorded length cannot lead the decoder past the
      // end of the buffer.
      length = std::min(frameRing.slotLengths[slot], frameRing.slotBytes);
    }
  }
  const DecodeContext context{&theMovie.info,        &frameRing.currentFrame,
                              &frameRing.previousFrame, chunk,
                              length,                &pixelLut,
                              playbackState.dropFrame, displayLayout.softwareScale,
                              frameSurfaceLocker()};
  return decodeFrame(preview, context);
}

void scaleFrame() { scaleFrame(frameRing.currentFrame); }

int openSound(int runo) {
  if (!soundOn()) return 1;
  SoundSetup setup;
  setup.rate = theMovie.pcm.rate;
  setup.audioChunkBytes = theMovie.info.audioChunkBytes;
  setup.slotCount = frameRing.slotCount;
  setup.runo = runo;
  const int64_t fileBytes = fileLength(theMovie.file);
  // A negative length would turn into a huge unsigned value, so it is passed on as 0.
  setup.fileBytes = fileBytes > 0 ? static_cast<uint64_t>(fileBytes) : 0;
  return openSound(soundStream, soundOps(), setup);
}

// No soundActive test here: startSound may have cleared the flag after openSound succeeded, and
// the stream must still be closed.
void closeSound() { closeSound(soundStream, soundOps()); }

int resetSoundPosition() {
  return resetSoundPosition(soundStream, soundOps(),
                            playbackState.soundActive.load(std::memory_order_acquire));
}

void startSound() {
  if (!soundOn()) return;
  if (!startSound(soundStream, soundOps())) {
    playbackState.soundActive.store(0, std::memory_order_release);
  }
}

void stopSound() {
  if (!soundOn()) return;
  stopSound(soundStream, soundOps());
}

double playedMilliseconds() { return playedMilliseconds(soundStream, soundOps()); }

uint32_t frameClockBytes() {
  return frameClockBytes(theMovie.tables.audioPlaySizes, theMovie.info.frameCount,
                         frameRing.showIndex.load(std::memory_order_acquire),
                         soundStream.outBytesPerInByte);
}

void advanceAudioClock() {
  if (!soundOn()) return;
  advanceAudioClock(soundStream, frameClockBytes());
}

int isFrameOnTime() {
  if (!soundOn()) return 1;
  return isFrameOnTime(soundStream, soundOps(), frameClockBytes()) ? 1 : 0;
}

void waitForFrameTime() {
  if (!soundOn()) return;
  waitForFrameTime(soundStream, soundOps(), frameClockBytes(), playbackWaitExit());
}

int queueFrameAudio(const uint8_t* chunk) {
  if (!soundOn()) return 1;
  const uint32_t k = frameRing.readIndex.load(std::memory_order_acquire);
  // A movie without audio sizes, or an index past the last frame, has nothing to queue. That
  // returns 1, as silence does, and the test keeps audioSizes[k] in range.
  if (theMovie.tables.audioSizes == nullptr || k >= theMovie.info.frameCount) return 1;
  const AudioFormat format{theMovie.pcm.sampleCode, theMovie.pcm.channels};
  return queueFrameAudio(soundStream, soundOps(), format, chunk, theMovie.info.audioChunkBytes,
                         theMovie.tables.audioSizes[k]);
}

}  // namespace korvel

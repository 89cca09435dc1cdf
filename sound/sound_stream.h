// SoundStream: the sound device, its stream buffer and the positions in it.
//
// One instance, soundStream, for the current playback. The main thread opens, closes,
// rewinds, starts and stops it (this file) and owns playPos (the audio clock,
// sound/audio_clock.h). The reader thread owns writeCursor and the ADPCM state while it
// queues audio (sound/audio_queue.h); the main thread resets them only while the reader
// has nothing to read. The playback setup sets outBytesPerInByte.
//
// Every function takes the stream and the sound service it works on; the playback binds
// them to soundStream and soundOps() (app/playback_bindings.h).
#pragma once

#include <cstdint>

#include "platform/sound.h"
#include "sound/audio_convert.h"

namespace korvel {

struct SoundStream {
  void* device = nullptr;   // kept until closeSound; created only when null
  void* primary = nullptr;  // set to the stream format and kept playing
  void* stream = nullptr;   // the circular buffer of converted audio
  int32_t bufferBytes = 0;
  int32_t outBytesPerInByte = 1;  // 1, 2, 4 or 8 (sound/audio_convert.h)
  int32_t writeCursor = 0;        // where the next audio is written
  int32_t playPos = 0;            // the audio clock: where the next paced frame is due
  AdpcmState adpcm;
  uint32_t rate = 0;              // samples per second of the stream format
};

extern SoundStream soundStream;

// What openSound needs to know about the movie and the ring.
struct SoundSetup {
  uint32_t rate = 0;
  uint32_t audioChunkBytes = 0;
  int32_t slotCount = 0;
  int runo = 0;
  uint64_t fileBytes = 0;  // the movie file's length (0: not known)
};

// The largest stream buffer: 64 MiB, over six minutes of 48 kHz stereo. A movie's
// frames carry a few seconds of sound at most in the ring, so only a damaged header
// asks for more.
constexpr uint32_t kMaxStreamBufferBytes = 64u << 20;

// The stream buffer's size for x = outBytesPerInByte * audioChunkBytes * slotCount
// (doubled with runo): the next multiple of 256 above x. The stored audio counted in x
// is never more than fileBytes (when known), the most sound the file can hold, and the
// size never more than kMaxStreamBufferBytes.
uint32_t streamBufferBytes(uint32_t outBytesPerInByte, uint32_t audioChunkBytes,
                           uint32_t slotCount, int runo, uint64_t fileBytes = 0);

// Device, primary buffer (format, playing) and stream buffer. 1, or 0 with LastError.
int openSound(SoundStream& s, const SoundOps& ops, const SoundSetup& setup);
// Releases stream buffer, primary buffer and device, whichever exist.
void closeSound(SoundStream& s, const SoundOps& ops);
// Rewinds the stream buffer (only when soundActive) and clears both positions and the
// ADPCM state. 1, or 0 with LastError (then nothing is cleared).
int resetSoundPosition(SoundStream& s, const SoundOps& ops, int soundActive);
// Plays the stream buffer from its position. A failure sets LastError and returns 0.
int startSound(SoundStream& s, const SoundOps& ops);
void stopSound(SoundStream& s, const SoundOps& ops);

// Milliseconds of audio played since the stream buffer was last positioned (the start
// of a pass), counting its wraps; 0 without a stream buffer.
double playedMilliseconds(const SoundStream& s, const SoundOps& ops);

}  // namespace korvel

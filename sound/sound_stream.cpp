/*
 * Brings up the device, the primary buffer and the circular stream buffer in that order, and
 * releases them in reverse. The handles in SoundStream record what exists, so openSound reuses the
 * device and primary buffer and closeSound can be repeated. outBytesPerInByte must be set before
 * openSound, which sizes the stream buffer from it. resetSoundPosition and startSound then work on
 * the buffer openSound made.
 */
#include "sound/sound_stream.h"

#include <algorithm>

#include "base/last_error.h"
#include "movie/movie_info.h"

namespace korvel {

SoundStream soundStream;

uint32_t streamBufferBytes(uint32_t outBytesPerInByte, uint32_t audioChunkBytes,
                           uint32_t slotCount, int runo, uint64_t fileBytes) {
  uint64_t stored = uint64_t{audioChunkBytes} * slotCount;
  if (fileBytes != 0 && stored > fileBytes) stored = fileBytes;
  uint64_t x = uint64_t{outBytesPerInByte} * stored;
  if (runo == 1) x *= 2;
  // An exact multiple still moves up by 256: 47872 gives 48128, and 0 gives 256.
  const uint64_t bytes = (x / 256 + 1) * 256;
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, kMaxStreamBufferBytes));
}

int openSound(SoundStream& s, const SoundOps& ops, const SoundSetup& setup) {
  if (s.device == nullptr) {
    s.device = ops.createDevice();
    if (s.device == nullptr) {
      setLastError("error DirectSoundCreate");
      return 0;
    }
  }
  if (!ops.setCooperativeLevel(s.device)) {
    setLastError("error DirectSound SetCooperativeLevel");
    return 0;
  }
  // Handles obtained before a failure stay in s, so a later call continues with them and
  // closeSound can release them.
  if (s.primary == nullptr) s.primary = ops.createPrimaryBuffer(s.device);
  if (s.primary == nullptr) {
    setLastError("error CreateSoundBuffer primary");
    return 0;
  }
  if (!ops.setPrimaryFormat(s.primary, setup.rate)) {
    reportReason("error DirectSound SetFormat: %u Hz, 16-bit stereo", setup.rate);
    setLastError("error DirectSound SetFormat");
    return 0;
  }
  // Stored only once the format is accepted, because playedMilliseconds turns bytes into time with
  // it.
  s.rate = setup.rate;
  if (!ops.playPrimary(s.primary)) {
    setLastError("error Play primary");
    return 0;
  }
  uint32_t slots = setup.slotCount > 0 ? static_cast<uint32_t>(setup.slotCount) : 0;
  uint32_t outBytes = s.outBytesPerInByte > 0 ? static_cast<uint32_t>(s.outBytesPerInByte) : 0;
  uint32_t bytes = streamBufferBytes(outBytes, setup.audioChunkBytes, slots, setup.runo, setup.fileBytes);
  // The size depends on the movie, so an existing stream buffer is replaced, not reused. Clearing
  // the pointer lets the null test below detect that no new buffer was created.
  if (s.stream != nullptr) {
    ops.releaseStreamBuffer(s.stream);
    s.stream = nullptr;
  }
  if (bytes != 0) s.stream = ops.createStreamBuffer(s.device, bytes);
  if (s.stream == nullptr) {
    reportReason("error CreateSoundBuffer second: %u bytes", bytes);
    setLastError("error CreateSoundBuffer second");
    return 0;
  }
  s.bufferBytes = static_cast<int32_t>(bytes);
  return 1;
}

void closeSound(SoundStream& s, const SoundOps& ops) {
  // Both buffers are released before the device they were created from. Each pointer is cleared
  // after its release, so a second call finds nothing to release.
  if (s.stream != nullptr) {
    ops.stop(s.stream);
    if (s.primary != nullptr) ops.stopPrimary(s.primary);
    ops.releaseStreamBuffer(s.stream);
    s.stream = nullptr;
  }
  if (s.primary != nullptr) {
    ops.releasePrimaryBuffer(s.primary);
    s.primary = nullptr;
  }
  if (s.device != nullptr) {
    ops.releaseDevice(s.device);
    s.device = nullptr;
  }
  s.bufferBytes = 0;
}

int resetSoundPosition(SoundStream& s, const SoundOps& ops, int soundActive) {
  // With any other value the buffer is not touched, and a missing stream is no error; the
  // positions and decoder state are still cleared.
  if (soundActive == 1) {
    if (s.stream == nullptr || !ops.setPosition(s.stream, 0)) {
      setLastError("error DirectSound SetCurrentPosition");
      return 0;
    }
  }
  s.playPos = 0;
  s.writeCursor = 0;
  s.adpcm = AdpcmState{};
  return 1;
}

int startSound(SoundStream& s, const SoundOps& ops) {
  if (s.stream == nullptr || !ops.play(s.stream)) {
    setLastError("error Play second");
    return 0;
  }
  return 1;
}

void stopSound(SoundStream& s, const SoundOps& ops) {
  if (s.stream != nullptr) ops.stop(s.stream);
}

double playedMilliseconds(const SoundStream& s, const SoundOps& ops) {
  if (s.stream == nullptr || s.rate == 0) return 0.0;
  // One stereo sample pair takes 4 bytes: at 48000 Hz, 192000 bytes are 1000 ms.
  return static_cast<double>(ops.bytesPlayed(s.stream)) * 1000.0 / (s.rate * 4.0);
}

}  // namespace korvel

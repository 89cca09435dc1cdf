// The sound service over one SDL audio device.
//
// The primary buffer is the SDL device, opened as 16-bit little-endian stereo at the
// movie's rate (SDL converts to whatever the hardware wants). The stream buffer is a
// ring of bytes kept here. SDL's audio thread calls fillDevice, which copies from the
// ring at the read position while the stream plays and gives silence otherwise.
//
// Threads: the ring, the positions and the play estimate are shared between the audio
// thread (fillDevice), the reader thread (lock/unlock) and the main thread (play, stop,
// cursor); every access to them holds ringMutex. The bytes between lock and unlock are
// written without the mutex: they lie ahead of what the device reads.
//
// The play cursor: the device takes a period's worth of bytes per callback, so the
// bytes taken ("consumed") grow in steps. The cursor is an estimate that moves with the
// elapsed time at the byte rate from the last callback, never beyond consumed. At each
// callback the estimate catches up with what the device had taken by then, at up to
// twice the byte rate over the next period (so a callback that comes early does not
// make the cursor jump), and never lags by more than one period.
//
// Underrun: the device plays only bytes that have been written since the position was
// set (writes continue one another from there, as the player writes them). When it
// catches up with the writer it gets silence and the cursor holds, instead of playing
// the ring's stale bytes again while the clock runs on; it goes on once more is written.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sound.h"

namespace korvel {

namespace {

struct SdlSound {
  bool subsystemUp = false;
  SDL_AudioDeviceID deviceId = 0;
  uint32_t byteRate = 0;  // rate * 4

  std::mutex ringMutex;
  // Under ringMutex:
  std::vector<uint8_t> ring;
  bool streamExists = false;
  bool playing = false;
  uint32_t origin = 0;         // ring offset at which the counts below start
  uint64_t consumed = 0;       // bytes handed to the device since origin
  uint64_t filled = 0;         // bytes written one after another since origin
  uint64_t anchor = 0;         // estimate of bytes played at anchorMicros
  int64_t anchorMicros = 0;
  uint64_t limit = 0;          // the estimate never passes this (= consumed)
  double speed = 1.0;          // multiple of the byte rate until the next callback
};

SdlSound sdl;
char deviceToken;   // the device handle: SDL's audio subsystem
char primaryToken;  // the primary buffer handle: the opened SDL device
char streamToken;   // the stream buffer handle: the ring

// Played bytes since origin at time now; caller holds ringMutex.
uint64_t estimateLocked(int64_t now) {
  if (!sdl.playing) return sdl.anchor;
  double elapsed = static_cast<double>(now - sdl.anchorMicros) * 1e-6;
  if (elapsed < 0) elapsed = 0;
  double moved = elapsed * sdl.byteRate * sdl.speed;
  uint64_t room = sdl.limit - sdl.anchor;
  // Whole sample frames of 4 bytes, up to what the device has taken.
  uint64_t step = moved >= static_cast<double>(room) ? room : static_cast<uint64_t>(moved) & ~uint64_t{3};
  return sdl.anchor + step;
}

void SDLCALL fillDevice(void*, Uint8* out, int length) {
  uint32_t len = static_cast<uint32_t>(length);
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  if (!sdl.streamExists || !sdl.playing || sdl.ring.empty()) {
    std::memset(out, 0, len);
    return;
  }
  int64_t now = monotonicMicros();
  uint64_t current = estimateLocked(now);
  // At this moment the device has played about what it had taken before.
  if (sdl.consumed > current + len) current = sdl.consumed - len;
  uint64_t lag = sdl.consumed - current;
  sdl.speed = 1.0 + static_cast<double>(lag) / static_cast<double>(len);
  sdl.anchor = current;
  sdl.anchorMicros = now;

  uint32_t size = static_cast<uint32_t>(sdl.ring.size());
  uint32_t at = static_cast<uint32_t>((sdl.origin + sdl.consumed) % size);
  uint64_t ready = sdl.filled - sdl.consumed;
  uint32_t take = ready < len ? static_cast<uint32_t>(ready) : len;
  uint32_t done = 0;
  while (done < take) {
    uint32_t run = std::min(take - done, size - at);
    std::memcpy(out + done, sdl.ring.data() + at, run);
    done += run;
    at = (at + run) % size;
  }
  std::memset(out + take, 0, len - take);
  sdl.consumed += take;
  sdl.limit = sdl.consumed;
}

void* createDevice() {
  if (!sdl.subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    sdl.subsystemUp = true;
  }
  return &deviceToken;
}

int setCooperativeLevel(void* device) { return device == &deviceToken ? 1 : 0; }

void* createPrimaryBuffer(void* device) { return device == &deviceToken ? &primaryToken : nullptr; }

int setPrimaryFormat(void* primary, uint32_t rate) {
  if (primary != &primaryToken || rate == 0 || rate > 384000) return 0;
  if (sdl.deviceId != 0) {
    SDL_CloseAudioDevice(sdl.deviceId);
    sdl.deviceId = 0;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = rate > 24000 ? 1024 : 512;
  want.callback = fillDevice;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return 0;
  sdl.deviceId = id;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  sdl.byteRate = rate * 4;
  return 1;
}

int playPrimary(void* primary) {
  if (primary != &primaryToken || sdl.deviceId == 0) return 0;
  SDL_PauseAudioDevice(sdl.deviceId, 0);
  return 1;
}

void stopPrimary(void* primary) {
  if (primary == &primaryToken && sdl.deviceId != 0) SDL_PauseAudioDevice(sdl.deviceId, 1);
}

void* createStreamBuffer(void* device, uint32_t bytes) {
  if (device != &deviceToken || bytes == 0) return nullptr;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  try {
    sdl.ring.assign(bytes, 0);
  } catch (...) {
    sdl.ring.clear();
    return nullptr;
  }
  sdl.streamExists = true;
  sdl.playing = false;
  sdl.origin = 0;
  sdl.consumed = sdl.anchor = sdl.limit = sdl.filled = 0;
  sdl.speed = 1.0;
  return &streamToken;
}

int setPosition(void* stream, uint32_t offset) {
  if (stream != &streamToken) return 0;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  if (offset >= sdl.ring.size()) return 0;
  sdl.origin = offset;
  sdl.consumed = sdl.anchor = sdl.limit = sdl.filled = 0;
  sdl.anchorMicros = monotonicMicros();
  sdl.speed = 1.0;
  return 1;
}

int lock(void* stream, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  if (stream != &streamToken || parts == nullptr) return 0;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  return lockRing(sdl.ring.data(), static_cast<uint32_t>(sdl.ring.size()), offset, bytes, parts);
}

// Taking the mutex orders the bytes written since lock before the device's next read.
// Bytes that continue the written run make it longer; other writes (over bytes already
// written, or elsewhere) leave it as it is.
void unlock(void* stream, const SoundParts& parts) {
  if (stream != &streamToken) return;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  uint64_t size = sdl.ring.size();
  if (size == 0 || parts.part1 == nullptr) return;
  uint64_t start = static_cast<uint64_t>(parts.part1 - sdl.ring.data());
  if (start != (sdl.origin + sdl.filled) % size) return;
  uint64_t filled = sdl.filled + parts.length1 + parts.length2;
  sdl.filled = std::min(filled, sdl.consumed + size);
}

int play(void* stream) {
  if (stream != &streamToken) return 0;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  if (!sdl.playing) {
    sdl.playing = true;
    sdl.anchorMicros = monotonicMicros();
    sdl.limit = sdl.consumed;
    sdl.speed = 1.0;
  }
  return 1;
}

void stop(void* stream) {
  if (stream != &streamToken) return;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  if (!sdl.playing) return;
  // Hold at the cursor: what the device took beyond it is read again by the next play.
  uint64_t played = estimateLocked(monotonicMicros());
  sdl.playing = false;
  sdl.anchor = sdl.consumed = sdl.limit = played;
}

uint32_t playCursor(void* stream) {
  if (stream != &streamToken) return 0;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  if (sdl.ring.empty()) return 0;
  uint64_t played = estimateLocked(monotonicMicros());
  return static_cast<uint32_t>((sdl.origin + played) % sdl.ring.size());
}

uint64_t bytesPlayed(void* stream) {
  if (stream != &streamToken) return 0;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  return estimateLocked(monotonicMicros());
}

void releaseStreamBuffer(void* stream) {
  if (stream != &streamToken) return;
  std::lock_guard<std::mutex> hold(sdl.ringMutex);
  sdl.streamExists = false;
  sdl.playing = false;
  std::vector<uint8_t>().swap(sdl.ring);
}

void releasePrimaryBuffer(void* primary) {
  if (primary != &primaryToken || sdl.deviceId == 0) return;
  SDL_CloseAudioDevice(sdl.deviceId);  // waits for a callback in progress
  sdl.deviceId = 0;
}

void releaseDevice(void* device) {
  if (device != &deviceToken || !sdl.subsystemUp) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdl.subsystemUp = false;
}

const SoundOps table = {
    "sdl",         createDevice, setCooperativeLevel, createPrimaryBuffer, setPrimaryFormat,
    playPrimary,   stopPrimary,  createStreamBuffer,  setPosition,         lock,
    unlock,        play,         stop,                playCursor,          bytesPlayed,
    releaseStreamBuffer, releasePrimaryBuffer, releaseDevice,
};

}  // namespace

const SoundOps* sdlSoundOps() { return &table; }

}  // namespace korvel

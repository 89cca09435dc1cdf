// The browser's sound backend: the stream buffer is a ring in the program's shared
// memory, played by an AudioWorklet (site/korvel-audio.js) on the page's audio thread.
//
// The worklet renders quanta of 128 sample frames. For each one it takes the block's
// spin lock, copies what has been written from the ring at the read position (silence
// for the rest, and for all of it while the stream is stopped), counts the bytes taken
// ("consumed", 64 bits) and lets go. So the counts move only with audio that the output
// has really asked for, and hold when the writer falls behind (underrun) or the output
// stops. The audio context runs at the movie's rate, so bytes are played as written.
//
// The play cursor moves smoothly between quanta: the player's side notices a change of
// consumed when it next looks (the pacing looks every millisecond) and moves an estimate
// at the byte rate from there, catching up with what the output had played at up to
// twice the byte rate and never passing consumed (estimateLocked).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/web/web_backends.h"

namespace korvel {

namespace {

// The block the worklet shares, as 32-bit words (korvel-audio.js reads the same layout).
struct SharedBlock {
  std::atomic<int32_t> lock{0};   // 0 free, 1 held
  int32_t playing = 0;
  uint32_t ring = 0;              // address of the ring's first byte, 0 when none
  uint32_t size = 0;              // bytes in the ring
  uint32_t origin = 0;            // ring offset at which the counts start
  uint32_t pad = 0;
  uint64_t consumed = 0;          // bytes the worklet took since origin
  uint64_t filled = 0;            // bytes written one after another since origin
};
static_assert(offsetof(SharedBlock, consumed) == 24 && offsetof(SharedBlock, filled) == 32);

SharedBlock block;
// Player side only (under block.lock too, since the main and reader threads both call):
uint32_t byteRate = 0;
uint64_t seenConsumed = 0;   // consumed when last looked at
uint64_t anchor = 0;         // estimate of bytes played at anchorMicros
int64_t anchorMicros = 0;
double speed = 1.0;
int64_t lastChangeMicros = 0;  // when consumed was last seen to change
uint64_t burstBytes = 0;     // taken in the burst under way
uint64_t periodBytes = 0;    // taken in the last whole burst (0: none yet)
constexpr int64_t kBurstGapMicros = 2000;
bool audioAvailable = false;

char deviceToken;
char primaryToken;
char streamToken;

class BlockLock {
 public:
  BlockLock() {
    int32_t expected = 0;
    while (!block.lock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) expected = 0;
  }
  ~BlockLock() { block.lock.store(0, std::memory_order_release); }
};

// The estimate moved on to time now, never past what the worklet had taken when last looked.
uint64_t movedLocked(int64_t now) {
  if (!block.playing) return anchor;
  double elapsed = static_cast<double>(now - anchorMicros) * 1e-6;
  if (elapsed < 0) elapsed = 0;
  const double moved = elapsed * byteRate * speed;
  const uint64_t room = seenConsumed - anchor;
  return anchor + (moved >= static_cast<double>(room) ? room : static_cast<uint64_t>(moved) & ~uint64_t{3});
}

// Played bytes since origin at time now; caller holds the lock.
//
// The output asks for several quanta back to back (a burst, e.g. four every 10.7 ms),
// so changes of consumed that come within kBurstGapMicros of each other are one burst.
// At the start of a burst the output has played about what it had taken before it, less
// one period (the previous burst's size): the estimate catches up with that over the
// next period, at up to twice the byte rate.
uint64_t estimateLocked(int64_t now) {
  if (block.consumed != seenConsumed) {
    const uint64_t delta = block.consumed - seenConsumed;
    if (now - lastChangeMicros > kBurstGapMicros) {
      const uint64_t period = periodBytes != 0 ? periodBytes : delta;
      uint64_t current = movedLocked(now);
      if (seenConsumed > current + period) current = seenConsumed - period;
      speed = 1.0 + static_cast<double>(seenConsumed - current) / static_cast<double>(period);
      anchor = current;
      anchorMicros = now;
      if (burstBytes != 0) periodBytes = burstBytes;
      burstBytes = 0;
    }
    burstBytes += delta;
    lastChangeMicros = now;
    seenConsumed = block.consumed;
  }
  return movedLocked(now);
}

void resetCountsLocked() {
  block.consumed = block.filled = 0;
  seenConsumed = anchor = 0;
  anchorMicros = monotonicMicros();
  speed = 1.0;
  lastChangeMicros = 0;
  burstBytes = periodBytes = 0;
}

void* createDevice() { return audioAvailable ? &deviceToken : nullptr; }

int setCooperativeLevel(void* device) { return device == &deviceToken ? 1 : 0; }

void* createPrimaryBuffer(void* device) { return device == &deviceToken ? &primaryToken : nullptr; }

int setPrimaryFormat(void* primary, uint32_t rate) {
  if (primary != &primaryToken || rate < 3000 || rate > 384000) return 0;
  {
    BlockLock hold;
    byteRate = rate * 4;
  }
  MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.openAudio($0, $1); }, rate, reinterpret_cast<uint32_t>(&block));
  return 1;
}

int playPrimary(void* primary) {
  if (primary != &primaryToken) return 0;
  MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.resumeAudio(); });
  return 1;
}

void stopPrimary(void* primary) {
  if (primary == &primaryToken) MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.suspendAudio(); });
}

void* createStreamBuffer(void* device, uint32_t bytes) {
  if (device != &deviceToken || bytes == 0) return nullptr;
  void* ring = std::calloc(1, bytes);
  if (ring == nullptr) return nullptr;
  BlockLock hold;
  std::free(reinterpret_cast<void*>(block.ring));
  block.ring = reinterpret_cast<uint32_t>(ring);
  block.size = bytes;
  block.playing = 0;
  block.origin = 0;
  resetCountsLocked();
  return &streamToken;
}

int setPosition(void* stream, uint32_t offset) {
  if (stream != &streamToken) return 0;
  BlockLock hold;
  if (offset >= block.size) return 0;
  block.origin = offset;
  resetCountsLocked();
  return 1;
}

int lock(void* stream, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  if (stream != &streamToken || parts == nullptr) return 0;
  BlockLock hold;
  return lockRing(reinterpret_cast<uint8_t*>(block.ring), block.size, offset, bytes, parts);
}

// Bytes that continue the written run make it longer; other writes leave it as it is.
void unlock(void* stream, const SoundParts& parts) {
  if (stream != &streamToken) return;
  BlockLock hold;
  if (block.size == 0 || parts.part1 == nullptr) return;
  const uint64_t start = static_cast<uint64_t>(parts.part1 - reinterpret_cast<uint8_t*>(block.ring));
  if (start != (block.origin + block.filled) % block.size) return;
  const uint64_t filled = block.filled + parts.length1 + parts.length2;
  block.filled = std::min(filled, block.consumed + block.size);
}

int play(void* stream) {
  if (stream != &streamToken) return 0;
  BlockLock hold;
  if (!block.playing) {
    estimateLocked(monotonicMicros());
    block.playing = 1;
    anchorMicros = monotonicMicros();
    speed = 1.0;
  }
  return 1;
}

void stop(void* stream) {
  if (stream != &streamToken) return;
  BlockLock hold;
  if (!block.playing) return;
  // Hold at the cursor: what the worklet took beyond it is played again by the next play.
  const uint64_t played = estimateLocked(monotonicMicros());
  block.playing = 0;
  anchor = seenConsumed = block.consumed = played;
}

uint32_t playCursor(void* stream) {
  if (stream != &streamToken) return 0;
  BlockLock hold;
  if (block.size == 0) return 0;
  return static_cast<uint32_t>((block.origin + estimateLocked(monotonicMicros())) % block.size);
}

uint64_t bytesPlayed(void* stream) {
  if (stream != &streamToken) return 0;
  BlockLock hold;
  return estimateLocked(monotonicMicros());
}

void releaseStreamBuffer(void* stream) {
  if (stream != &streamToken) return;
  BlockLock hold;
  block.playing = 0;
  std::free(reinterpret_cast<void*>(block.ring));
  block.ring = 0;
  block.size = 0;
}

void releasePrimaryBuffer(void* primary) {
  if (primary == &primaryToken) MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.suspendAudio(); });
}

void releaseDevice(void*) {}

const SoundOps table = {
    "web",         createDevice, setCooperativeLevel, createPrimaryBuffer, setPrimaryFormat,
    playPrimary,   stopPrimary,  createStreamBuffer,  setPosition,         lock,
    unlock,        play,         stop,                playCursor,          bytesPlayed,
    releaseStreamBuffer, releasePrimaryBuffer, releaseDevice,
};

}  // namespace

const SoundOps* webSoundOps() { return &table; }
void setWebAudioAvailable(bool available) { audioAvailable = available; }

}  // namespace korvel

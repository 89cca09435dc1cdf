// The sound service over plain memory: no device, a play cursor moved by the tests.
#include "platform/memory/sound_memory.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/memory/memory_backend.h"
#include "platform/sound.h"

namespace korvel {

namespace {

// The one device, primary buffer and stream that this backend can hold. Each function of the table
// and each test hook takes the mutex first, so a test may look on while another thread plays; the
// mutex is not recursive, so none of them may call another.
struct MemorySound {
  std::mutex mutex;
  std::set<std::string> failing;
  // Holds failed calls too, since enter logs before it looks in failing.
  std::vector<std::string> calls;
  bool device = false;
  bool primary = false;
  bool primaryPlaying = false;
  uint32_t rate = 0;
  bool stream = false;
  bool playing = false;
  std::vector<uint8_t> bytes;
  // A byte offset into bytes, kept below its size while there is a stream.
  uint32_t cursor = 0;
  // The running total since the stream was created or last positioned, not wrapped as cursor is.
  uint64_t played = 0;
};

MemorySound mem;
// Only the addresses matter: they are the handles given out, and comparing against them rejects
// null and foreign pointers.
char deviceToken, primaryToken, streamToken;

// Logs the call; false when a test made it fail. Caller holds the mutex.
bool enter(const char* name) {
  mem.calls.emplace_back(name);
  return mem.failing.count(name) == 0;
}

void* createDevice() {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!enter("createDevice")) return nullptr;
  mem.device = true;
  return &deviceToken;
}

int setCooperativeLevel(void* device) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  // enter stands first in this condition, as in the later ones, so a call with a wrong handle is
  // still logged.
  return enter("setCooperativeLevel") && device == &deviceToken && mem.device ? 1 : 0;
}

void* createPrimaryBuffer(void* device) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!enter("createPrimaryBuffer") || device != &deviceToken) return nullptr;
  mem.primary = true;
  return &primaryToken;
}

int setPrimaryFormat(void* primary, uint32_t rate) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!enter("setPrimaryFormat") || primary != &primaryToken || rate == 0) return 0;
  mem.rate = rate;
  return 1;
}

int playPrimary(void* primary) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!enter("playPrimary") || primary != &primaryToken) return 0;
  mem.primaryPlaying = true;
  return 1;
}

void stopPrimary(void* primary) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  enter("stopPrimary");
  if (primary == &primaryToken) mem.primaryPlaying = false;
}

void* createStreamBuffer(void* device, uint32_t bytes) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  // Refusing zero bytes keeps the ring non-empty for as long as the stream exists.
  if (!enter("createStreamBuffer") || device != &deviceToken || bytes == 0) return nullptr;
  // There is a single stream, so creating another replaces the bytes and starts again zeroed,
  // stopped and at offset 0.
  mem.bytes.assign(bytes, 0);
  mem.stream = true;
  mem.playing = false;
  mem.cursor = 0;
  mem.played = 0;
  return &streamToken;
}

int setPosition(void* stream, uint32_t offset) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  // A released stream has no bytes, so every offset is refused then; with 4096 bytes the last one
  // taken is 4095.
  if (!enter("setPosition") || stream != &streamToken || offset >= mem.bytes.size()) return 0;
  mem.cursor = offset;
  mem.played = 0;
  return 1;
}

int lock(void* stream, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!enter("lock") || stream != &streamToken || parts == nullptr) return 0;
  return lockRing(mem.bytes.data(), static_cast<uint32_t>(mem.bytes.size()), offset, bytes, parts);
}

void unlock(void*, const SoundParts&) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  enter("unlock");
}

int play(void* stream) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!enter("play") || stream != &streamToken) return 0;
  mem.playing = true;
  return 1;
}

void stop(void* stream) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  enter("stop");
  // cursor and played stay as they are, so a later play goes on from the same place.
  if (stream == &streamToken) mem.playing = false;
}

uint32_t playCursor(void* stream) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  return stream == &streamToken ? mem.cursor : 0;
}

uint64_t bytesPlayed(void* stream) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  return stream == &streamToken ? mem.played : 0;
}

void releaseStreamBuffer(void* stream) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  enter("releaseStreamBuffer");
  if (stream != &streamToken) return;
  mem.stream = false;
  mem.playing = false;
  // With the ring empty, setPosition and advanceMemoryPlayCursor move nothing until a stream is
  // created again.
  mem.bytes.clear();
}

void releasePrimaryBuffer(void* primary) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  enter("releasePrimaryBuffer");
  if (primary == &primaryToken) mem.primary = mem.primaryPlaying = false;
}

void releaseDevice(void* device) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  enter("releaseDevice");
  if (device == &deviceToken) mem.device = false;
}

// Entries are matched to the members of SoundOps by position, so their order must follow its
// declaration.
const SoundOps table = {
    "memory",      createDevice, setCooperativeLevel, createPrimaryBuffer, setPrimaryFormat,
    playPrimary,   stopPrimary,  createStreamBuffer,  setPosition,         lock,
    unlock,        play,         stop,                playCursor,          bytesPlayed,
    releaseStreamBuffer, releasePrimaryBuffer, releaseDevice,
};

}  // namespace

const SoundOps* memorySoundOps() { return &table; }

void resetMemorySound() {
  std::lock_guard<std::mutex> hold(mem.mutex);
  mem.failing.clear();
  mem.calls.clear();
  mem.device = mem.primary = mem.primaryPlaying = mem.stream = mem.playing = false;
  mem.rate = 0;
  mem.bytes.clear();
  mem.cursor = 0;
  mem.played = 0;
}

void failMemorySoundCall(const std::string& name) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  mem.failing.insert(name);
}

std::vector<std::string> memorySoundCalls() {
  std::lock_guard<std::mutex> hold(mem.mutex);
  return mem.calls;
}

std::vector<uint8_t> memoryStreamBytes() {
  std::lock_guard<std::mutex> hold(mem.mutex);
  return mem.bytes;
}

bool memoryStreamPlaying() {
  std::lock_guard<std::mutex> hold(mem.mutex);
  return mem.playing;
}

uint32_t memoryStreamRate() {
  std::lock_guard<std::mutex> hold(mem.mutex);
  return mem.rate;
}

void advanceMemoryPlayCursor(uint32_t bytes) {
  std::lock_guard<std::mutex> hold(mem.mutex);
  if (!mem.playing || mem.bytes.empty()) return;
  // The sum is taken in 64 bits so that it cannot overflow before the wrap: with 1000 bytes and
  // the cursor at 900, moving 300 gives 200, while played grows by the full 300.
  mem.cursor = static_cast<uint32_t>((uint64_t{mem.cursor} + bytes) % mem.bytes.size());
  mem.played += bytes;
}

}  // namespace korvel

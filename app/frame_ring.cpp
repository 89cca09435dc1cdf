// Owns FrameRing's buffers and the reader thread.
//
// Writers: the reader thread writes readIndex, ringReady, the slots, slotLengths and
// audioScratch; the main thread writes showIndex and resets the rest in
// restartPlayback while the reader is held out of its step by readerLock.
#include "app/frame_ring.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/playback_bindings.h"
#include "app/window_mode.h"
#include "base/last_error.h"
#include "movie/movie_open.h"
#include "platform/alloc.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "settings/player_settings.h"
#include "sound/audio_queue.h"
#include "sound/sound_stream.h"

namespace korvel {

namespace {

// Held by the reader for each whole step and by restartPlayback while it resets, so a
// restart never interleaves with a half-done read.
std::mutex readerLock;
std::thread reader;
// The reader sleeps on wake while it has nothing to read; wakeCount counts the calls of
// wakeReader, so that a call between the reader's step and its sleep is not lost.
std::mutex wakeLock;
std::condition_variable wake;
uint32_t wakeCount = 0;
// Frames whose chunks could be read; lowered to the failing frame when a read fails.
std::atomic<uint32_t> readableFrames{0};

}  // namespace

int32_t ringSlotCount(const MovieInfo& info, int32_t ntsc) {
  const int64_t seconds = ntsc == 1 ? 4 : 2;
  const int64_t minimum = ntsc == 1 ? 5 : 3;
  int64_t slots = info.framePeriod == 0 ? minimum : (seconds * info.timeBase) / info.framePeriod;
  slots = std::min<int64_t>(slots, static_cast<int64_t>(info.frameCount) + 1);
  slots = std::min<int64_t>(slots, kMaxSlots);
  // Large pictures get fewer slots, so that the ring stays within kMaxRingBytes.
  const int64_t slotBytes = 3 * static_cast<int64_t>(info.width) * info.height + 32;
  slots = std::min<int64_t>(slots, kMaxRingBytes / slotBytes);
  return static_cast<int32_t>(std::max(slots, minimum));
}

uint32_t playableFrames() { return readableFrames.load(std::memory_order_acquire); }

int allocateRing() {
  FrameRing& ring = frameRing;
  const MovieInfo& info = theMovie.info;
  const uint64_t pixels = static_cast<uint64_t>(info.width) * info.height;
  ring.slotBytes = static_cast<uint32_t>(3 * pixels + 32);
  ring.slots = allocZeroedArray<uint8_t*>(static_cast<size_t>(ring.slotCount));
  if (ring.slots == nullptr) return 0;
  for (int32_t i = 0; i < ring.slotCount; ++i) {
    ring.slots[i] = allocZeroedArray<uint8_t>(ring.slotBytes);
    if (ring.slots[i] == nullptr) return 0;
  }
  ring.slotLengths = allocZeroedArray<uint32_t>(static_cast<size_t>(ring.slotCount));
  if (ring.slotLengths == nullptr) return 0;
  if (info.audioChunkBytes != 0) {
    ring.audioScratch = allocZeroedArray<uint8_t>(info.audioChunkBytes);
    if (ring.audioScratch == nullptr) return 0;
  }
  const size_t frameBytes = static_cast<size_t>(2 * pixels + 32);
  ring.currentFrame = static_cast<uint16_t*>(allocZeroed(frameBytes));
  if (ring.currentFrame == nullptr) return 0;
  ring.previousFrame = static_cast<uint16_t*>(allocZeroed(frameBytes));
  if (ring.previousFrame == nullptr) return 0;
  readableFrames.store(info.frameCount, std::memory_order_release);
  return 1;
}

void releaseMovieBuffers() {
  FrameRing& ring = frameRing;
  releaseMovie(theMovie);
  freeAndNull(ring.audioScratch);
  freeAndNull(ring.currentFrame);
  freeAndNull(ring.previousFrame);
  freeAndNull(ring.slotLengths);
  if (ring.slots != nullptr) {
    for (int32_t i = 0; i < ring.slotCount; ++i) freeAndNull(ring.slots[i]);
  }
  freeAndNull(ring.slots);
}

namespace {

std::string ringMoviePath;

// Why the last read or seek of the movie failed: the system's reason, or the end of the
// file when the read came back short.
const char* readFailure = "";

bool readExactly(void* buffer, uint32_t bytes) {
  errno = 0;
  const int64_t got = readFile(theMovie.file, buffer, bytes);
  if (got == static_cast<int64_t>(bytes)) return true;
  readFailure = got < 0 && errno != 0 ? std::strerror(errno) : "the file ends early";
  return false;
}

bool skipBytes(uint32_t bytes) {
  errno = 0;
  if (seekFileBy(theMovie.file, bytes) >= 0) return true;
  readFailure = errno != 0 ? std::strerror(errno) : "cannot seek";
  return false;
}

// Reads bytes into the slot; a chunk longer than the slot keeps what fits and the rest
// is skipped, so the next chunk is still found. false when the file ends early.
bool readChunk(uint8_t* slot, uint32_t slotBytes, uint32_t size, uint32_t& kept) {
  kept = std::min(size, slotBytes);
  return readExactly(slot, kept) && (size == kept || skipBytes(size - kept));
}

// A read failed: the movie ends at this frame. The ring counts as filled so that no
// wait for it lasts.
void endReadableFramesAt(uint32_t frame) {
  std::fprintf(stderr, "korvel: %s: frame %u cannot be read (%s); the movie ends there\n", ringMoviePath.c_str(),
               frame, readFailure);
  readableFrames.store(frame, std::memory_order_release);
  frameRing.ringReady.store(1, std::memory_order_release);
}

}  // namespace

void nameRingMovie(const char* path) { ringMoviePath = path != nullptr ? path : ""; }

int readStep(int preview) {
  FrameRing& ring = frameRing;
  const MovieInfo& info = theMovie.info;
  const uint32_t index = ring.readIndex.load(std::memory_order_relaxed);
  const uint32_t limit = preview ? info.frameCount : playableFrames();
  if (!preview && index >= limit) {
    // Everything that can be read is read: the ring is as full as it gets.
    ring.ringReady.store(1, std::memory_order_release);
    return 1;
  }
  const uint32_t shown = ring.showIndex.load(std::memory_order_acquire);
  if (!preview && index >= shown + static_cast<uint32_t>(ring.lookahead)) return 1;
  if (!preview) windowModeReaderFrame(index);

  const uint32_t slot = preview ? 0 : index % static_cast<uint32_t>(ring.slotCount);
  const uint64_t rawBytes = static_cast<uint64_t>(info.width) * info.height * 2;
  const uint32_t size = preview ? static_cast<uint32_t>(rawBytes) : theMovie.tables.videoSizes[index];
  uint32_t kept = 0;
  if (!readChunk(ring.slots[slot], ring.slotBytes, size, kept)) {
    setLastError("frame read error");
    if (!preview) endReadableFramesAt(index);
    return 0;
  }
  ring.slotLengths[slot] = kept;
  if (preview) return 1;

  int result = 1;
  if (playbackState.soundActive.load(std::memory_order_acquire) == 1) {
    if (!readExactly(ring.audioScratch, info.audioChunkBytes)) {
      setLastError("PCM read error");
      endReadableFramesAt(index);
      return 0;
    }
    // A failed write loses this frame's sound only; its picture is read and shown.
    result = queueFrameAudio(ring.audioScratch);
    windowModeReaderAudio(std::min(theMovie.tables.audioSizes[index], info.audioChunkBytes) *
                          static_cast<uint32_t>(soundStream.outBytesPerInByte));
  } else if (!skipBytes(info.audioChunkBytes)) {
    setLastError("PCM read error");
    endReadableFramesAt(index);
    return 0;
  }

  const uint32_t next = index + 1;
  ring.readIndex.store(next, std::memory_order_release);
  if (next == shown + static_cast<uint32_t>(ring.lookahead) || next >= playableFrames())
    ring.ringReady.store(1, std::memory_order_release);
  return result;
}

namespace {

// Compressed frames copy from the pictures decoded before them, so every pass starts
// from black pictures, as the first one does: frame 0 then decodes the same in each
// pass, whatever the last pass left and whether the preview went into a picture buffer.
void clearPictures() {
  const uint64_t bytes = 2 * static_cast<uint64_t>(theMovie.info.width) * theMovie.info.height + 32;
  if (frameRing.currentFrame != nullptr) std::memset(frameRing.currentFrame, 0, bytes);
  if (frameRing.previousFrame != nullptr) std::memset(frameRing.previousFrame, 0, bytes);
}

}  // namespace

int restartPlayback() {
  std::lock_guard<std::mutex> guard(readerLock);
  FrameRing& ring = frameRing;
  PlaybackState& state = playbackState;
  seekFileTo(theMovie.file, theMovie.info.dataOffset);
  ring.readIndex.store(0, std::memory_order_release);
  ring.showIndex.store(0, std::memory_order_release);
  state.droppedCount = 0;
  ring.ringReady.store(0, std::memory_order_release);
  state.dropFrame = 0;
  state.stopRequested.store(0, std::memory_order_release);
  state.quitList = 0;
  state.readerRun.store(1, std::memory_order_release);
  clearPictures();
  resetPassStart();
  const int result = resetSoundPosition();
  wakeReader();
  return result;
}

void wakeReader() {
  {
    std::lock_guard<std::mutex> guard(wakeLock);
    ++wakeCount;
  }
  wake.notify_one();
}

namespace {

uint32_t wakeCountNow() {
  std::lock_guard<std::mutex> guard(wakeLock);
  return wakeCount;
}

void readerThread() {
  for (;;) {
    const uint32_t seen = wakeCountNow();
    {
      std::lock_guard<std::mutex> guard(readerLock);
      if (playbackState.readerRun.load(std::memory_order_acquire) == 0) return;
      const uint32_t before = frameRing.readIndex.load(std::memory_order_relaxed);
      readStep(0);
      // A step that read a frame goes straight on to the next; only a full ring (or a
      // movie read to its end, or a read that failed) waits until the main thread moves
      // on, restarts or stops the reader.
      if (frameRing.readIndex.load(std::memory_order_relaxed) != before) continue;
    }
    std::unique_lock<std::mutex> lock(wakeLock);
    wake.wait_for(lock, std::chrono::milliseconds(kReaderIdleMs), [seen] {
      return wakeCount != seen || playbackState.readerRun.load(std::memory_order_acquire) == 0;
    });
  }
}

}  // namespace

int startReader() {
  playbackState.readerRun.store(1, std::memory_order_release);
  if (!startThread(reader, readerThread)) {
    playbackState.readerRun.store(0, std::memory_order_release);
    setLastError("error:CreateThread");
    return 0;
  }
  return 1;
}

bool readerRunning() { return reader.joinable(); }

void stopReader() {
  playbackState.readerRun.store(0, std::memory_order_release);
  wakeReader();
  if (reader.joinable()) reader.join();
}

}  // namespace korvel

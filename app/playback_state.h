// PlaybackState and FrameRing: the flags, counters and buffers of the current playback.
//
// Owned by the playback (app/). The main thread writes every field except readIndex and
// ringReady, which the reader thread writes (restartPlayback resets them). Fields that
// both threads touch are atomics: written with release order, read with acquire order,
// so that a slot's bytes are visible before the index that announces them.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace korvel {

struct PlaybackState {
  int32_t paused = 0;
  std::atomic<int32_t> stopRequested{0};
  int32_t quitList = 0;
  int32_t dropFrame = 0;
  int32_t droppedCount = 0;
  uint32_t originTick = 0;
  int32_t originFrame = -1;
  std::atomic<int32_t> soundActive{0};  // read by the reader thread
  int32_t appActive = 0;                // last focus state; not reset per playback
  std::atomic<int32_t> readerRun{0};    // read by the reader thread
};

struct FrameRing {
  int32_t slotCount = 0;
  int32_t lookahead = 0;
  uint8_t** slots = nullptr;     // slotCount buffers of slotBytes
  uint32_t slotBytes = 0;        // 3 * width * height + 32
  std::atomic<uint32_t> readIndex{0};  // written by the reader thread
  std::atomic<uint32_t> showIndex{0};  // written by the main thread
  std::atomic<int32_t> ringReady{0};   // set by the reader, cleared by restartPlayback
  uint8_t* audioScratch = nullptr;     // audioChunkBytes
  uint16_t* currentFrame = nullptr;    // width * height pixels + 32 bytes
  uint16_t* previousFrame = nullptr;   // same size
  uint32_t* slotLengths = nullptr;     // bytes held by each slot's chunk (bounds for decoders)
};

extern PlaybackState playbackState;
extern FrameRing frameRing;

}  // namespace korvel

/*
 * Paces frames by comparing the stream's play cursor with a window of byte positions around
 * playPos in the circular buffer. waitForFrameTime builds the window once, sleeps while the cursor
 * stays inside it, then moves playPos on by the frame's size. isFrameOnTime makes the same test
 * without waiting and leaves playPos alone, so a caller that does not wait has to move it with
 * advanceAudioClock.
 */
#include "sound/audio_clock.h"

#include "movie/movie_info.h"
#include "platform/clock.h"
#include "sound/audio_queue.h"

namespace korvel {

FrameWindow frameWindow(int32_t playPos, uint32_t clockBytes, int32_t bufferBytes) {
  FrameWindow w;
  int64_t size = bufferBytes > 0 ? bufferBytes : 0;
  int64_t lo = static_cast<int64_t>(playPos) - clockBytes;
  // A frame step of a buffer's length or more still gives a window inside the buffer.
  if (size > 0) {
    lo %= size;
    // The remainder keeps the sign of lo: playPos 1000 with clockBytes 3000 and a buffer of 16000
    // gives -2000, then lo 14000 and hi 20000, which wraps.
    if (lo < 0) lo += size;
  }
  w.lo = static_cast<uint32_t>(lo);
  w.hi = static_cast<uint64_t>(lo) + 2 * uint64_t{clockBytes};
  w.wraps = static_cast<int64_t>(w.hi) >= size;
  return w;
}

bool cursorInWindow(const FrameWindow& w, uint32_t cursor, int32_t bufferBytes) {
  if (!w.wraps) return cursor >= w.lo && cursor < w.hi;
  // With lo 14000, hi 20000 and a buffer of 16000, tail is 4000, so a cursor from 14000 up or
  // below 4000 is inside. Once twice clockBytes reaches the buffer size, every cursor is inside.
  uint64_t tail = w.hi - static_cast<uint64_t>(bufferBytes > 0 ? bufferBytes : 0);
  return cursor >= w.lo || cursor < tail;
}

uint32_t frameClockBytes(const uint32_t* audioPlaySizes, uint32_t frameCount, uint32_t k,
                         int32_t outBytesPerInByte) {
  if (audioPlaySizes == nullptr || k >= frameCount || outBytesPerInByte <= 0) return 0;
  uint64_t bytes = uint64_t{audioPlaySizes[k]} * static_cast<uint32_t>(outBytesPerInByte);
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t frameWaitLimitMs(uint32_t clockBytes, uint32_t rate) {
  if (rate == 0) return kFrameWaitMarginMs;
  // rate * 4 is bytes a second: 8820 bytes at rate 44100 take 100 ms when doubled, so the limit is
  // 200 ms.
  uint64_t ms = uint64_t{clockBytes} * 2 * 1000 / (uint64_t{rate} * 4) + kFrameWaitMarginMs;
  return ms > 60000 ? 60000 : static_cast<uint32_t>(ms);
}

void advanceAudioClock(SoundStream& s, uint32_t clockBytes) {
  s.playPos = advanceCursor(s.playPos, clockBytes, s.bufferBytes);
}

bool isFrameOnTime(const SoundStream& s, const SoundOps& ops, uint32_t clockBytes) {
  FrameWindow w = frameWindow(s.playPos, clockBytes, s.bufferBytes);
  uint32_t cursor = s.stream != nullptr ? ops.playCursor(s.stream) : 0;
  return cursorInWindow(w, cursor, s.bufferBytes);
}

uint32_t msUntilWindowEnds(const FrameWindow& w, uint32_t cursor, int32_t bufferBytes, uint32_t rate) {
  if (rate == 0) return 0;
  const uint64_t size = static_cast<uint64_t>(bufferBytes > 0 ? bufferBytes : 0);
  // In a wrapping window a cursor past the wrap is counted from the buffer's start.
  const uint64_t end = w.wraps && cursor < w.lo ? w.hi - size : w.hi;
  const uint64_t bytes = end > cursor ? end - cursor : 0;
  return static_cast<uint32_t>(bytes * 1000 / (uint64_t{rate} * 4));
}

void waitForFrameTime(SoundStream& s, const SoundOps& ops, uint32_t clockBytes, const WaitExit& exit) {
  FrameWindow w = frameWindow(s.playPos, clockBytes, s.bufferBytes);
  const uint32_t limit = frameWaitLimitMs(clockBytes, s.rate);
  const uint32_t start = tickCount();
  while (s.stream != nullptr) {
    const uint32_t cursor = ops.playCursor(s.stream);
    if (!cursorInWindow(w, cursor, s.bufferBytes) || exit.mustEnd()) break;
    // Unsigned subtraction stays right when the tick count wraps past zero.
    const uint32_t waited = tickCount() - start;
    if (waited >= limit) break;
    const uint32_t left = msUntilWindowEnds(w, cursor, s.bufferBytes, s.rate);
    // With 12 ms left nap is 10; from 2 ms down the cursor is polled every 1 ms.
    uint32_t nap = left > kCursorPollMs ? left - kCursorPollMs : 1;
    if (nap > limit - waited) nap = limit - waited;
    if (nap > kWaitSliceMs) {
      exit.pause(kWaitSliceMs);
    } else {
      sleepMs(nap);
    }
  }
  // Reached on each way out of the loop, also without a stream, so playPos moves one step per
  // call.
  advanceAudioClock(s, clockBytes);
}

}  // namespace korvel

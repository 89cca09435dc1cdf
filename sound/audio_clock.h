// The audio clock: with sound, each frame is presented when the stream buffer's play
// cursor reaches the byte position at which the frame is due.
//
// playPos (SoundStream) is where the next paced frame is due; it moves on by the
// frame's clock size B = audioPlaySizes[showIndex] * outBytesPerInByte per frame. A
// frame's window is one B on either side of playPos: a cursor inside it means the
// frame is not late yet; a cursor that has left it means the frame's time has come (or
// passed). Main thread only.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/sound.h"
#include "sound/sound_stream.h"

namespace korvel {

// [lo, hi) when it does not wrap; otherwise [lo, bufferBytes) and [0, hi - bufferBytes).
struct FrameWindow {
  uint32_t lo = 0;
  uint64_t hi = 0;
  bool wraps = false;
};

FrameWindow frameWindow(int32_t playPos, uint32_t clockBytes, int32_t bufferBytes);
bool cursorInWindow(const FrameWindow& window, uint32_t cursor, int32_t bufferBytes);

// The clock size of frame k, in stream bytes (0 past the last frame or without tables).
uint32_t frameClockBytes(const uint32_t* audioPlaySizes, uint32_t frameCount, uint32_t k,
                         int32_t outBytesPerInByte);

// How long waitForFrameTime waits for a cursor that does not move: twice the frame's
// audio time plus this margin.
constexpr uint32_t kFrameWaitMarginMs = 100;
uint32_t frameWaitLimitMs(uint32_t clockBytes, uint32_t rate);

// playPos := advanceCursor(playPos, clockBytes).
void advanceAudioClock(SoundStream& s, uint32_t clockBytes);
// Whether the play cursor is inside the frame's window (read once).
bool isFrameOnTime(const SoundStream& s, const SoundOps& ops, uint32_t clockBytes);
// Milliseconds (rounded down) until a cursor inside the window leaves it, at the
// stream's byte rate (rate * 4 bytes a second); 0 without a rate.
uint32_t msUntilWindowEnds(const FrameWindow& window, uint32_t cursor, int32_t bufferBytes,
                           uint32_t rate);

// The cursor is polled for this stretch before the frame's time; before it the wait
// sleeps. The play cursor moves in the steps of the device's periods, so it may lag the
// byte rate a little.
constexpr uint32_t kCursorPollMs = 2;

// Waits while the cursor is inside the window, then advances the clock: sleeps until
// about kCursorPollMs before the cursor is due to leave it (long stretches in
// kWaitSliceMs pauses of exit), then polls it with 1 ms sleeps. Also returns (advancing
// the clock) once exit.mustEnd() or the wait has lasted frameWaitLimitMs: a cursor that
// does not move cannot hold the playback for ever.
void waitForFrameTime(SoundStream& s, const SoundOps& ops, uint32_t clockBytes, const WaitExit& exit);

}  // namespace korvel

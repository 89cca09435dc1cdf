// The lower layers' operations bound to the current playback.
//
// codec/, display/ and sound/ take the ring, the pictures and the flags they work on as
// arguments; these short forms hand them the playback's instances (playbackState,
// frameRing, theMovie, soundStream, soundOps(), displayLayout, pixelLut). The sound
// forms do nothing (isFrameOnTime: 1) while soundActive is 0. Main thread only, except
// queueFrameAudio, which the reader thread calls.
#pragma once

#include <cstdint>

namespace korvel {

// The chunk in slot showIndex mod slotCount (its length from slotLengths), decoded over
// theMovie.info, playbackState.dropFrame, displayLayout.softwareScale, pixelLut and the
// frame surface.
int decodeFrame(int preview);

// currentFrame into the draw surface (display/frame_scalers.h).
void scaleFrame();

// Device, primary buffer and stream buffer for theMovie and the ring's slot count.
int openSound(int runo);
void closeSound();
int resetSoundPosition();
// A failed start leaves the playback silent, paced by the tick counter (soundActive :=
// 0), so that no wait hangs on a cursor that does not move.
void startSound();
void stopSound();
double playedMilliseconds();

// The clock size of the frame at showIndex, in stream bytes (0 past the last frame).
uint32_t frameClockBytes();
void advanceAudioClock();
int isFrameOnTime();
void waitForFrameTime();

// Queues the audio of the frame at readIndex.
int queueFrameAudio(const uint8_t* chunk);

}  // namespace korvel

// The player in a desktop window (--window): pause in the middle, seeks, frame steps,
// volume, full screen on and off, screenshots and dropped files, on top of the
// full-screen player's playback. Without --window none of this runs: the full-screen
// player's keys, pacing and memory stay exactly as they are.
//
// Seeks go through the seek engine (app/seek_index.h): the reader notes the sound state
// of each snapshot frame as it reads it and the playback notes the pictures before it
// decodes it. A seek while playing restarts the reader at the target with the stream
// from its start, and the target frame then starts the sound as frame 0 starts a pass.
// A seek or frame step while paused shows the target at once and reads nothing more;
// resuming then plays on with a seek to the frame after it.
//
// Main thread only, except the two reader notes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events.h"

namespace korvel {

// Chosen by --window for the whole run.
void setWindowMode(bool on);
bool windowMode();

// The window is shown as a desktop window for this movie (its name in the title), the
// snapshots start afresh. After the setup, before the loop.
void windowModeStartMovie(const char* path);
void windowModeEndMovie();

// The window controls' handling of an event; false when the event is not theirs (the
// full-screen window procedure then handles it).
bool windowModeEvent(const Event& event);

// Carries out the pauses, seeks and steps asked for since the last call; the loop calls
// it between frames.
void applyWindowRequests();

// The frame whose step starts the sound and is not paced: 0, or the target of a seek.
uint32_t passStartFrame();
// restartPlayback starts every pass at frame 0.
void resetPassStart();

// Before the frame at showIndex is decoded: its pictures for the snapshots, and the
// title goes back to the movie's name a moment after a seek.
void windowModeBeforeDecode(uint32_t frame);
// The reader is about to read frame (the file at its video chunk), and has queued
// bytes of its audio into the stream.
void windowModeReaderFrame(uint32_t frame);
void windowModeReaderAudio(uint32_t streamBytes);

// Files dropped on the window, to be played after the current movie, in order.
bool takeDroppedFile(std::string& path);
void clearDroppedFiles();

// Seeks: the frame to show next becomes frame (limited to the movie). 1, or 0 when the
// frames could not be read (then the playback stops with the reader's message).
int seekPlaybackTo(uint32_t frame);
// Volume 0 to 100 in steps of 10 and mute, as applied to the stream.
int32_t windowVolume();
bool windowMuted();

// "name — 0:12.5 / 1:40.0": seconds with tenths, minutes from one digit.
std::string positionTitle(const std::string& name, double seconds, double totalSeconds);

}  // namespace korvel

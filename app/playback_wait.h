// How the playback's waits end. Every wait of a playback (the pacing of a frame, the
// wait for the ring, the idle loop on the preview or after the end) ends promptly once
// the playback must end: a stop request (Esc, the right button, Q, the end of the
// movie), the window closed, or a termination signal (SIGINT, SIGTERM). Main thread only.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace korvel {

// How long the loop waits for an event while it has nothing to do (paused on the
// preview, idle after the end, inactive); an end request is seen within this time.
constexpr uint32_t kIdleWaitMs = 100;

// True once the playback's waits must end: stopRequested, or the program must quit
// (quitRequested, which a termination signal sets too).
bool playbackMustEnd();

// Hands every event that waits in the queue to the window procedure, as the loop does;
// the window being closed sets the quit request.
void answerEvents();

// The WaitExit of a playback's long waits: sleeps of the clock with the events answered
// between them, ended by playbackMustEnd.
const WaitExit& playbackWaitExit();

}  // namespace korvel

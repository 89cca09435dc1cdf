// Waiting for the reader thread to fill the ring after a (re)start.
#pragma once

namespace korvel {

// Polls ringReady with short real sleeps. The reader always sets it (the ring full, the
// last readable frame read, or a read that failed); a time limit of a few seconds guards
// against a reader that cannot run. It also ends, false, when the playback must end
// (the loop plays the frames as they are read either way). true when the ring is ready.
bool waitForRingReady();

}  // namespace korvel

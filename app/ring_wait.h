// Waiting for the reader thread to fill the ring after a (re)start.
#pragma once

namespace korvel {

// Polls ringReady without sleeping. The reader always sets it (the ring full, the last
// readable frame read, or a read that failed); a time limit of a few seconds guards
// against a reader that cannot run. true when the ring is ready.
bool waitForRingReady();

}  // namespace korvel

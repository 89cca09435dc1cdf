// Termination requests from outside the program: SIGINT (Ctrl+C) and SIGTERM.
//
// catchTerminationSignals puts a handler in place that only records the first signal;
// every wait of the playback asks terminationSignal() and ends, and the program then
// ends as after its window was closed (settings written, exit status 128 + signal). A
// second signal of either kind ends the program at once with the default action, so a
// program that does not come to an end can still be stopped. Installed before SDL
// starts, which then leaves these signals alone.
#pragma once

namespace korvel {

void catchTerminationSignals();
// 0, or the number of the first termination signal that arrived.
int terminationSignal();
// Tests: records sig (0 clears) as if it had arrived.
void setTerminationSignalForTests(int sig);

}  // namespace korvel

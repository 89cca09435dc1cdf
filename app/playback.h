// One playback of one movie file, from setup to teardown.
#pragma once

namespace korvel {

// Result of playMovie.
enum PlayResult : int {
  kPlayFailed = 0,  // a setup step failed (LastError set) or a LOOP restart failed
  kPlayDone = 1,    // played to its end, stopped by the user, or the benchmark finished
  kPlayQuit = 2,    // the window was closed: the program should end
};

// Plays the movie at path with playerSettings; shows its window for the playback.
int playMovie(const char* path);
// True when the last playMovie failed because no sound device could be opened.
bool soundDeviceFailed();

// Releases everything a playback set up; safe after a partial setup.
void teardownPlayback();

// The texts of the two reports, formatted into LastError.
void setPlayRateText(int frameCount, int droppedCount);
void setBenchmarkText(unsigned elapsedMs);

}  // namespace korvel

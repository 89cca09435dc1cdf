// Reads and writes PlaybackState (dropFrame, originTick, originFrame) and moves
// frameRing.showIndex; main thread only.
#include "app/frame_step.h"

#include "app/frame_ring.h"
#include "app/playback_bindings.h"
#include "app/playback_state.h"
#include "app/playback_wait.h"
#include "app/present_log.h"
#include "app/window_mode.h"
#include "display/compose.h"
#include "display/display_layout.h"
#include "display/frame_scalers.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "settings/player_settings.h"
#include "sound/audio_clock.h"
#include "sound/sound_stream.h"

namespace korvel {

// Each frame is kept unless all the tests agree. The sound must be active, since isFrameOnTime
// judges lateness only for a movie with sound, and the first frame of a pass is exempt because
// frameStep starts the sound on it. The newest frame read is kept too: with showIndex 10, a
// readIndex of 11 means show it, while 12 lets the time test decide.
bool shouldDropFrame() {
  const FrameRing& ring = frameRing;
  const uint32_t show = ring.showIndex.load(std::memory_order_relaxed);
  return playerSettings.benchMode == 0 && show != passStartFrame() &&
         playbackState.soundActive.load(std::memory_order_relaxed) == 1 &&
         show + 1 != ring.readIndex.load(std::memory_order_acquire) && isFrameOnTime() == 0;
}

int64_t dueMilliseconds(uint32_t showIndex, int32_t originFrame, uint32_t framePeriod, uint32_t timeBase) {
  // Without a time base there is no schedule, so the frame counts as due at once and the division
  // below is avoided.
  if (timeBase == 0) return 0;
  // Frame 5 with origin 3, framePeriod 100 and timeBase 3000 gives 200 units, 66.67 ms, returned
  // as 66.
  const uint32_t units = (showIndex - static_cast<uint32_t>(originFrame)) * framePeriod;
  const double due = units * 1000.0 / timeBase;
  return due <= 0 ? 0 : static_cast<int64_t>(due);
}

void paceFrame() {
  PlaybackState& state = playbackState;
  const uint32_t show = frameRing.showIndex.load(std::memory_order_relaxed);
  if (playerSettings.benchMode == 1 || show == passStartFrame()) return;
  if (state.soundActive.load(std::memory_order_relaxed) == 1) {
    waitForFrameTime();
    return;
  }
  // A negative originFrame means the schedule has no start yet, as after leaving a pause. This
  // frame becomes the origin and is due at once, so paused time never counts against later frames.
  if (state.originFrame < 0) {
    state.originTick = tickCount();
    state.originFrame = static_cast<int32_t>(show);
  }
  const int64_t due = dueMilliseconds(show, state.originFrame, theMovie.info.framePeriod, theMovie.info.timeBase);
  if (due <= 0) return;
  // Sleeps until the frame's millisecond; a long frame period is waited in slices that
  // answer Esc, the window being closed and termination signals.
  waitUntilElapsed(state.originTick, due, playbackWaitExit());
}

void frameStep(int preview) {
  PlaybackState& state = playbackState;
  FrameRing& ring = frameRing;
  const uint32_t show = ring.showIndex.load(std::memory_order_relaxed);
  // stepLoop sets dropFrame before decoding and clears it after this call, so it holds for one
  // frame only.
  if (state.dropFrame == 0) {
    if (displayLayout.softwareScale == 1) {
      scaleFrame();
      composeScreen(preview, 0);
    } else {
      composeScreen(preview, 1);
    }
  }
  if (!preview && show == passStartFrame()) {
    presentLogPassStarted();
    // Sound starts once the first picture is composed but before it is presented, which keeps
    // drawing time out of the lead of the sound.
    if (state.soundActive.load(std::memory_order_relaxed) == 1) startSound();
  }
  if (state.dropFrame == 1 && !preview) {
    advanceAudioClock();
    // The index moves before the wake, so the reader finds the freed slot when it looks again; the
    // other order could let it go back to sleep.
    ring.showIndex.store(show + 1, std::memory_order_release);
    wakeReader();
    return;
  }
  if (!preview) paceFrame();
  presentScreen();
  if (state.dropFrame == 0) presentLogFrame(preview ? -1 : static_cast<int64_t>(show));
  // The preview moves the index on as well; setupPlayback then calls restartPlayback, which puts
  // it back to 0 before the reader starts.
  ring.showIndex.store(show + 1, std::memory_order_release);
  wakeReader();
}

}  // namespace korvel

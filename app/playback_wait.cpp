/*
 * Keeps the window responsive while a playback waits: pauseAnswering sleeps and then drains the
 * event queue, so a stop request made by the window procedure, or a quit, is there for
 * playbackMustEnd to see at its next test.
 */
#include "app/playback_wait.h"

#include <atomic>

#include "app/main_window.h"
#include "app/playback_state.h"
#include "platform/events.h"

namespace korvel {

bool playbackMustEnd() {
  return playbackState.stopRequested.load(std::memory_order_acquire) != 0 || quitRequested();
}

void answerEvents() {
  while (events().peek()) {
    const Event event = events().take();
    if (event.kind == EventKind::Quit) {
      setQuitRequested();
    } else {
      mainWindowProc(event);
    }
  }
}

namespace {

void pauseAnswering(uint32_t ms) {
  sleepMs(ms);
  answerEvents();
}

const WaitExit kPlaybackWaitExit{playbackMustEnd, pauseAnswering};

}  // namespace

const WaitExit& playbackWaitExit() { return kPlaybackWaitExit; }

}  // namespace korvel

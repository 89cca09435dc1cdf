// Writes PlaybackState's appActive, stopRequested, quitList, paused, originTick and
// originFrame from the main thread's event dispatch.
#include "app/main_window.h"

#include <atomic>
#include <thread>
#include <vector>

#include "app/frame_ring.h"
#include "base/last_error.h"
#include "app/playback_state.h"
#include "app/ring_wait.h"
#include "app/window_mode.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "platform/termination.h"
#include "platform/window.h"
#include "resources/app_icon.h"
#include "settings/player_settings.h"

namespace korvel {

namespace {
// Once set it stays set across movies until clearQuitRequest.
std::atomic<bool> quitSeen{false};
Window* window = nullptr;
}

// clearQuitRequest resets only the flag, so a pending termination signal still makes this true.
bool quitRequested() { return quitSeen.load(std::memory_order_acquire) || terminationSignal() != 0; }
void clearQuitRequest() { quitSeen.store(false, std::memory_order_release); }
void setQuitRequested() { quitSeen.store(true, std::memory_order_release); }

int createMainWindow() {
  window = windowCreate();
  if (window == nullptr) {
    setLastError("CreateWindowEx error");
    return 0;
  }
  const int iconSize = 64;
  const std::vector<uint8_t> icon = appIconRgba(iconSize);
  windowSetIcon(window, icon.data(), iconSize, iconSize);
  return 1;
}

void destroyMainWindow() {
  windowDestroy(window);
  // From here mainWindow() returns nullptr, which the playback code tests for, instead of a
  // destroyed window.
  window = nullptr;
}

Window* mainWindow() { return window; }

// runLoop tests the flag between steps, so a frame already in work is finished first.
void requestStop() { playbackState.stopRequested.store(1, std::memory_order_release); }

void startOrReplay() {
  PlaybackState& state = playbackState;
  FrameRing& ring = frameRing;
  // While the ring is still filling, the request is ignored, not remembered.
  if (ring.ringReady.load(std::memory_order_acquire) == 0) return;
  if (state.paused == 1) {
    state.paused = 0;
    // Makes paceFrame take the next frame it paces by the tick counter as a new origin, leaving
    // the pause out of the schedule.
    state.originFrame = -1;
    // paceFrame returns early in a benchmark and would never set the tick, yet the frame rate is
    // measured from it.
    if (playerSettings.benchMode == 1) state.originTick = tickCount();
  }
  // Mid-movie the call ends here. After the end in mode KEY, stepLoop has set showIndex one past
  // the frame count, for example 301 for 300 frames, so the replay goes ahead.
  if (ring.showIndex.load(std::memory_order_relaxed) < playableFrames()) return;
  if (!restartPlayback()) return;
  state.paused = 0;
  // The clock is read only after the ring has filled, so that the reading time does not make the
  // first frames late.
  waitForRingReady();
  state.originTick = tickCount();
  state.originFrame = static_cast<int32_t>(ring.showIndex.load(std::memory_order_relaxed));
}

void mainWindowProc(const Event& event) {
  PlaybackState& state = playbackState;
  // Window mode sees each event first; one it reports as handled never reaches the keys below.
  if (windowModeEvent(event)) return;
  switch (event.kind) {
    case EventKind::FocusGained: state.appActive = 1; break;
    // runLoop stops stepping while this is 0 but still delivers events, so Escape and Q keep
    // working.
    case EventKind::FocusLost: state.appActive = 0; break;
    case EventKind::LeftButton: startOrReplay(); break;
    case EventKind::RightButton: requestStop(); break;
    case EventKind::KeyDown:
      switch (event.key) {
        case Key::Escape: requestStop(); break;
        case Key::Space: startOrReplay(); break;
        case Key::Q:
          state.stopRequested.store(1, std::memory_order_release);
          // The stop flag alone ends just this movie, as Escape does, and a selection goes on to
          // its next file; quitList makes playInTurn skip the rest.
          state.quitList = 1;
          break;
        default: break;  // every other key is swallowed
      }
      break;
    default: break;  // the window controls' events (wheel, double click, drops, exposure)
  }
}

}  // namespace korvel

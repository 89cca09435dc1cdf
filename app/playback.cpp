// The playback loop. Main thread only; the reader thread runs from startReader until
// the loop has ended and is awaited before any teardown.
#include "app/playback.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "app/frame_ring.h"
#include "app/frame_step.h"
#include "app/playback_bindings.h"
#include "base/last_error.h"
#include "app/main_window.h"
#include "app/playback_state.h"
#include "app/playback_wait.h"
#include "app/ring_wait.h"
#include "app/window_mode.h"
#include "codec/decode_frame.h"
#include "codec/pixel_lut.h"
#include "display/display_device.h"
#include "display/display_layout.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/window.h"
#include "settings/player_settings.h"
#include "sound/audio_convert.h"
#include "sound/sound_stream.h"

namespace korvel {

namespace {

bool cursorHidden = false;
bool windowShown = false;
bool soundFailed = false;

// Sound conversion for the movie's sample code; a code that is not played turns the
// sound off for this playback. The stream is always stereo.
void chooseSoundConversion() {
  const uint32_t perByte = outBytesPerInByteFor(theMovie.pcm.sampleCode, theMovie.pcm.channels);
  // A format that is not played (or a channel count other than 1 or 2) plays silently.
  if (perByte == 0) playbackState.soundActive.store(0, std::memory_order_release);
  soundStream.outBytesPerInByte = perByte == 0 ? 1 : static_cast<int32_t>(perByte);
}

// Whether a key or a click can reach the window to leave the pause on the preview: not
// without a display, nor on SDL's dummy and offscreen drivers. The run then plays as
// with -np, and says so once.
bool pauseCanEnd() {
  Window* window = mainWindow();
  if (window == nullptr) return true;  // a test's window, fed by its own events
  const char* driver = windowVideoDriver(window);
  const bool input = windowHasDisplay(window) && std::strcmp(driver, "dummy") != 0 &&
                     std::strcmp(driver, "offscreen") != 0;
  static bool told = false;
  if (!input && !told) {
    std::fprintf(stderr, "korvel: the preview pause needs a display (or -np); playing without it\n");
    told = true;
  }
  return input;
}

int setupPlayback(const char* path) {
  PlaybackState& state = playbackState;
  FrameRing& ring = frameRing;
  state.soundActive.store(playerSettings.sound, std::memory_order_release);
  ring.readIndex.store(0, std::memory_order_release);
  ring.showIndex.store(0, std::memory_order_release);
  state.dropFrame = 0;
  state.droppedCount = 0;

  if (!openMovie(path)) return 0;
  nameRingMovie(path);
  ring.slotCount = ringSlotCount(theMovie.info, playerSettings.ntsc);
  ring.lookahead = ring.slotCount - 1;

  if (windowMode()) {
    // A desktop window keeps the pointer and plays on while another program is active.
    windowModeStartMovie(path);
    state.appActive = 1;
  } else {
    windowShowFullScreen(mainWindow());
    windowShowCursor(mainWindow(), false);
    cursorHidden = true;
  }
  windowShown = true;
  // A window without a display never gains focus: the program counts as active once
  // its window is shown, or the loop would wait for ever.
  if (mainWindow() != nullptr && !windowHasDisplay(mainWindow())) state.appActive = 1;

  computeLayout();
  if (!allocateRing()) {
    setLastError("malloc error");
    return 0;
  }
  if (!openDisplay(mainWindow())) return 0;
  if (!createSurfaces(theMovie.info.width, theMovie.info.height)) return 0;
  chooseSoundConversion();
  if (!openSound(playerSettings.runo)) {
    soundFailed = true;
    return 0;
  }
  if (!detectPixelFormat()) return 0;
  buildPixelLut(pixelLut, displayDevice.rgb555);
  if (!prepareSurfaces()) return 0;
  assignSurfaceRoles();

  // The preview picture; failures here only leave an empty picture.
  seekFileTo(theMovie.file, theMovie.info.previewOffset);
  readStep(1);
  decodeFrame(1);
  frameStep(1);

  if (!readFrameTables()) return 0;
  if (playerSettings.ntsc == 1) applyNtscCorrection();
  if (playerSettings.runo == 1) applyRunoCorrection();
  if (!restartPlayback()) return 0;
  if (!startReader()) return 0;
  waitForRingReady();

  if (playerSettings.noPause == 1 || !pauseCanEnd()) {
    if (playerSettings.benchMode == 1) state.originTick = tickCount();
    state.originFrame = -1;
    state.paused = 0;
  } else {
    state.paused = 1;
  }
  return 1;
}

enum class LoopEnd { Stopped, Failed, Quit };

// What one step of the loop did: a frame's work (or a short sleep for a frame still
// being read), nothing until an event comes (paused, idle after the end), or the end of
// the loop (benchmark finished, failed restart).
enum class Step { Busy, Idle, Done };

// One step of the loop when the program is active and no message waits.
Step stepLoop(LoopEnd& end) {
  PlaybackState& state = playbackState;
  FrameRing& ring = frameRing;
  const uint32_t frames = playableFrames();
  uint32_t show = ring.showIndex.load(std::memory_order_relaxed);
  // A desktop window paused on the last frame (a seek or step there) ends on resuming.
  if (show == frames && !(windowMode() && state.paused == 1)) {
    stopSound();
    if (playerSettings.showPlayRate == 1) {
      setPlayRateText(static_cast<int>(theMovie.info.frameCount),
                      static_cast<int>(theMovie.info.frameCount - frames) + state.droppedCount);
      state.stopRequested.store(1, std::memory_order_release);
    }
    int32_t mode = playerSettings.afterPlay;
    // A movie with nothing to show would restart on every iteration: it idles on its
    // preview instead, as after the end in mode KEY.
    if (mode == kAfterPlayLoop && frames == 0) mode = kAfterPlayKey;
    switch (mode) {
      case kAfterPlayKey:
        ring.showIndex.store(frames + 1, std::memory_order_release);
        break;
      case kAfterPlayEnd:
        state.stopRequested.store(1, std::memory_order_release);
        return Step::Busy;
      case kAfterPlayLoop:
        state.paused = 0;
        if (!restartPlayback()) {
          end = LoopEnd::Failed;
          return Step::Done;
        }
        waitForRingReady();
        state.originTick = tickCount();
        state.originFrame = static_cast<int32_t>(ring.showIndex.load(std::memory_order_relaxed));
        break;
      default:
        break;
    }
  }
  if (state.paused == 1) return Step::Idle;
  show = ring.showIndex.load(std::memory_order_relaxed);
  if (show >= playableFrames()) return Step::Idle;
  if (show >= ring.readIndex.load(std::memory_order_acquire)) {
    sleepMs(1);
    return Step::Busy;
  }
  if (shouldDropFrame()) {
    state.dropFrame = 1;
    state.droppedCount += 1;
  }
  windowModeBeforeDecode(show);
  decodeFrame(0);
  frameStep(0);
  state.dropFrame = 0;
  if (ring.showIndex.load(std::memory_order_relaxed) == 500 && playerSettings.benchMode == 1) {
    setBenchmarkText(tickCount() - state.originTick);
    return Step::Done;
  }
  return Step::Busy;
}

// The message loop: an event first, then a step of the playback while the program is
// active. Where there is nothing to do it blocks on the event queue for a while, so a
// paused or idle playback costs no processor time.
LoopEnd runLoop() {
  PlaybackState& state = playbackState;
  LoopEnd end = LoopEnd::Stopped;
  while (state.stopRequested.load(std::memory_order_acquire) == 0) {
    // The window closed during a wait of the frame step, or a termination signal.
    if (quitRequested()) return LoopEnd::Quit;
    if (events().peek()) {
      const Event event = events().take();
      if (event.kind == EventKind::Quit) {
        setQuitRequested();
        return LoopEnd::Quit;
      }
      mainWindowProc(event);
      continue;
    }
    // The desktop window's pauses, seeks and steps, between frames.
    applyWindowRequests();
    if (state.appActive == 0) {
      events().wait(kIdleWaitMs);
      continue;
    }
    switch (stepLoop(end)) {
      case Step::Busy: break;
      case Step::Idle: events().wait(kIdleWaitMs); break;
      case Step::Done: return end;
    }
  }
  return end;
}

}  // namespace

void setPlayRateText(int frameCount, int droppedCount) {
  const int shown = frameCount - droppedCount;
  const double percent = frameCount > 0 ? shown * 100.0 / frameCount : 0.0;
  setLastErrorf("          再生率\n\n %d / %d ( %3.2lf %% )", shown, frameCount, percent);
}

void setBenchmarkText(unsigned elapsedMs) {
  // A run that took under a millisecond reports the rate of one millisecond.
  const double ms = elapsedMs == 0 ? 1.0 : static_cast<double>(elapsedMs);
  setLastErrorf("%dフレームのベンチマーク結果\n\n              %3.2lf fps", 500, 500000.0 / ms);
}

bool soundDeviceFailed() { return soundFailed; }

void teardownPlayback() {
  closeSound();
  closeDisplay();
  releaseMovieBuffers();
  if (cursorHidden) windowShowCursor(mainWindow(), true);
  cursorHidden = false;
  if (windowShown) {
    if (windowMode()) windowModeEndMovie();
    windowHide(mainWindow());
  }
  windowShown = false;
}

int playMovie(const char* path) {
  PlaybackState& state = playbackState;
  state.stopRequested.store(0, std::memory_order_release);
  state.quitList = 0;
  soundFailed = false;
  if (!setupPlayback(path)) {
    stopReader();
    teardownPlayback();
    return kPlayFailed;
  }
  const LoopEnd end = runLoop();
  stopReader();
  teardownPlayback();
  switch (end) {
    case LoopEnd::Failed: return kPlayFailed;
    case LoopEnd::Quit: return kPlayQuit;
    case LoopEnd::Stopped: break;
  }
  return kPlayDone;
}

}  // namespace korvel

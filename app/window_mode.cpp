// Reads and writes PlaybackState (paused, stopRequested, quitList, originFrame) and
// FrameRing's indices from the main thread; the reader thread only calls the two
// reader notes, which touch the seek index (locked) and readerStreamBytes (the reader's
// alone while it runs; the main thread resets it with the reader stopped).
#include "app/window_mode.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "app/frame_ring.h"
#include "app/main_window.h"
#include "app/playback_bindings.h"
#include "app/playback_state.h"
#include "app/present_log.h"
#include "app/ring_wait.h"
#include "app/screenshot.h"
#include "app/seek_index.h"
#include "codec/pixel_lut.h"
#include "display/compose.h"
#include "display/display_device.h"
#include "display/display_layout.h"
#include "display/surface_lock.h"
#include "movie/movie_info.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/window.h"
#include "settings/player_settings.h"
#include "sound/sound_stream.h"
#include "sound/volume.h"

namespace korvel {

namespace {

constexpr int32_t kVolumeStep = 10;
constexpr uint32_t kSeekTitleMs = 1000;  // the position stays in the title this long after a seek

bool enabled = false;
std::string moviePath;
std::string movieName;
SeekIndex seekIndex;
// First frame of the current pass: 0, or the target of the last seek. pause compares showIndex
// with it.
uint32_t passStart = 0;
bool resyncOnResume = false;  // paused after a seek or step: resuming seeks to showIndex
bool soundHeld = false;       // the pause stopped a running stream
uint64_t readerStreamBytes = 0;
// Kept apart from muted, so unmuting brings the old volume back.
int32_t volume = kFullGainPercent;
bool muted = false;
// Not emptied when a movie starts, so files dropped during one movie are still there after it.
std::deque<std::string> dropped;
bool positionInTitle = false;
// Tick count from which the plain title may return; it has a meaning while positionInTitle is set.
uint32_t plainTitleAt = 0;

// What the keys and buttons ask of the playback's position, done between frames (an
// event may arrive while a frame waits for its time).
struct Request {
  // Seek reads seconds and Step reads delta; TogglePause uses neither.
  enum Kind { TogglePause, Seek, Step } kind;
  double seconds = 0;
  int delta = 0;
};
std::deque<Request> requests;

// Rounds down. With a timeBase of 600 and a framePeriod of 40, 5 seconds are 3000 / 40 = 75
// frames. seconds must not be negative, as the conversion to an unsigned type would be undefined;
// seekBy passes the magnitude.
uint32_t framesOf(double seconds) {
  const MovieInfo& info = theMovie.info;
  if (info.framePeriod == 0) return 0;
  return static_cast<uint32_t>(seconds * info.timeBase / info.framePeriod);
}

double secondsOf(uint32_t frames) {
  const MovieInfo& info = theMovie.info;
  return info.timeBase == 0 ? 0.0 : static_cast<double>(frames) * info.framePeriod / info.timeBase;
}

// The frame on the screen: the one before showIndex (0 on the preview and at the start).
uint32_t shownFrame() {
  const uint32_t show = frameRing.showIndex.load(std::memory_order_relaxed);
  const uint32_t frames = playableFrames();
  if (show == 0 || frames == 0) return 0;
  // At the end showIndex equals the number of frames: 100 of 100 gives frame 99, the last picture.
  return std::min(show - 1, frames - 1);
}

void showTitle(bool position) {
  // Remembered so that windowModeBeforeDecode knows there is a position to take away again.
  positionInTitle = position;
  const std::string title =
      position ? positionTitle(movieName, secondsOf(shownFrame()), secondsOf(theMovie.info.frameCount)) : movieName;
  windowSetTitle(mainWindow(), title.c_str());
}

void applyGain() { setStreamGain(muted ? 0 : volume); }

// Call it with the reader stopped: the target gives seekTo the movie's file and the ring's picture
// buffers to work on directly.
SeekTarget seekTarget() {
  SeekTarget t;
  t.movie = &theMovie;
  // The address of the ring's pointer, not the buffer, so that when decoding exchanges the two
  // buffers the ring sees the new roles.
  t.currentFrame = &frameRing.currentFrame;
  t.previousFrame = &frameRing.previousFrame;
  t.lut = &pixelLut;
  t.softwareScale = displayLayout.softwareScale;
  t.locker = frameSurfaceLocker();
  // The same limit as the reader's slots, so a chunk that is too long decodes from the same bytes
  // on both ways.
  t.maxChunkBytes = frameRing.slotBytes;
  t.sound = playbackState.soundActive.load(std::memory_order_acquire) == 1;
  t.outBytesPerInByte = static_cast<uint32_t>(soundStream.outBytesPerInByte);
  return t;
}

// The frame at showIndex, read here (the reader is stopped), decoded, drawn and
// presented at once: a paused seek or step shows its target.
void showFrameNow() {
  FrameRing& ring = frameRing;
  const uint32_t frame = ring.showIndex.load(std::memory_order_relaxed);
  readStep(0);
  if (ring.readIndex.load(std::memory_order_acquire) <= frame) return;  // not in the file
  // Has to come before decodeFrame, which changes the buffers the snapshot needs.
  windowModeBeforeDecode(frame);
  decodeFrame(0);
  if (displayLayout.softwareScale == 1) {
    scaleFrame();
    composeScreen(0, 0);
  } else {
    composeScreen(0, 1);
  }
  presentScreen();
  presentLogFrame(static_cast<int64_t>(frame));
  // The index moves past the frame just shown, so shownFrame gives this frame and a later resume
  // goes on with the next one.
  ring.showIndex.store(frame + 1, std::memory_order_release);
}

void pause() {
  PlaybackState& state = playbackState;
  state.paused = 1;
  const uint32_t show = frameRing.showIndex.load(std::memory_order_relaxed);
  // The stream runs once the pass's first frame has been stepped.
  if (state.soundActive.load(std::memory_order_relaxed) == 1 && show > passStart) {
    // After a seek to 300 both passStart and showIndex are 300 and there is no running stream to
    // stop; once that frame is stepped, 301 > 300 leads here.
    stopSound();
    soundHeld = true;
  }
  showTitle(true);
}

void resume() {
  PlaybackState& state = playbackState;
  // A paused seek or step leaves the reader stopped and the ring empty, so playing on takes a full
  // seek rather than a plain restart.
  if (resyncOnResume) {
    resyncOnResume = false;
    // Cleared before the seek, because seekPlaybackTo looks at paused to choose between showing
    // one frame and starting the reader.
    state.paused = 0;
    const uint32_t show = frameRing.showIndex.load(std::memory_order_relaxed);
    // After a step onto the last frame showIndex equals playableFrames, and there is nothing left
    // to seek to.
    if (show < playableFrames()) seekPlaybackTo(show);
  } else {
    startOrReplay();
    // Restarts the stream if this pause stopped it, and not when the pause came before the sound
    // had begun.
    if (soundHeld) startSound();
  }
  soundHeld = false;
  showTitle(false);
}

void togglePause() {
  // Nothing can be toggled until the ring is filled. A paused seek also leaves ringReady at 0,
  // hence the second condition, without which resuming would be refused.
  if (frameRing.ringReady.load(std::memory_order_acquire) == 0 && !resyncOnResume) return;
  const uint32_t show = frameRing.showIndex.load(std::memory_order_relaxed);
  if (playbackState.paused == 1) {
    resume();
  } else if (show < playableFrames()) {
    pause();
  } else {
    resetPassStart();
    startOrReplay();  // after the end: play again
  }
}

void seekBy(double seconds) {
  // Signed 64-bit arithmetic lets the target fall below zero: frame 40 less 75 frames is -35,
  // which becomes 0 below. The upper limit is applied in seekPlaybackTo.
  const int64_t target = static_cast<int64_t>(shownFrame()) + (seconds < 0 ? -static_cast<int64_t>(framesOf(-seconds))
                                                                            : static_cast<int64_t>(framesOf(seconds)));
  seekPlaybackTo(static_cast<uint32_t>(std::max<int64_t>(target, 0)));
}

void stepBy(int delta) {
  // Each step is a complete seek, since a frame cannot be decoded backwards: one step back
  // restores a snapshot and decodes up to the frame before the shown one.
  if (playbackState.paused != 1) return;
  const int64_t target = static_cast<int64_t>(shownFrame()) + delta;
  // Forward from the preview shows frame 0.
  if (frameRing.showIndex.load(std::memory_order_relaxed) == 0 && delta > 0) {
    // shownFrame is 0 on the preview too, so adding delta would have skipped frame 0.
    seekPlaybackTo(0);
    return;
  }
  // A step back from frame 0 is ignored, while seekBy stops at 0 instead.
  if (target < 0) return;
  seekPlaybackTo(static_cast<uint32_t>(target));
}

void changeVolume(int32_t steps) {
  // Several wheel steps may come at once: 90 plus 3 steps is 120, limited to 100. While muted the
  // new volume is stored but the gain stays 0.
  volume = std::clamp(volume + steps * kVolumeStep, 0, kFullGainPercent);
  applyGain();
}

void toggleFullScreen() {
  Window* window = mainWindow();
  windowSetFullScreen(window, !windowIsFullScreen(window));
  refreshVisiblePicture();
}

void screenshot() {
  const std::string path = saveScreenshot(moviePath, static_cast<int64_t>(shownFrame()));
  if (path.empty()) {
    std::fprintf(stderr, "korvel: the screenshot could not be written\n");
  } else {
    std::fprintf(stderr, "korvel: screenshot %s\n", path.c_str());
  }
}

void quitList() {
  // Ends the current movie and also keeps applyWindowRequests from carrying out what is still
  // queued; the flag and the clearing below deal with the files after it.
  playbackState.stopRequested.store(1, std::memory_order_release);
  playbackState.quitList = 1;
  dropped.clear();
}

// Keys that change the position are queued for applyWindowRequests, because the event may arrive
// in the middle of a frame. Volume, mute, full screen, screenshot and stopping act at once. The
// result is true for every key, so none reaches the full-screen player's handling.
bool keyDown(Key key) {
  switch (key) {
    case Key::Space: requests.push_back({Request::TogglePause}); break;
    case Key::Escape:
      if (windowIsFullScreen(mainWindow())) {
        toggleFullScreen();
      } else {
        requestStop();
      }
      break;
    case Key::Q: quitList(); break;
    case Key::Left: requests.push_back({Request::Seek, -5}); break;
    case Key::Right: requests.push_back({Request::Seek, 5}); break;
    case Key::Down: requests.push_back({Request::Seek, -60}); break;
    case Key::Up: requests.push_back({Request::Seek, 60}); break;
    case Key::Comma: requests.push_back({Request::Step, 0, -1}); break;
    case Key::Period: requests.push_back({Request::Step, 0, 1}); break;
    case Key::Nine: changeVolume(-1); break;
    case Key::Zero: changeVolume(1); break;
    case Key::M:
      muted = !muted;
      applyGain();
      break;
    case Key::F: toggleFullScreen(); break;
    case Key::S: screenshot(); break;
    case Key::Other: break;  // swallowed
  }
  return true;
}

}  // namespace

void setWindowMode(bool on) { enabled = on; }
bool windowMode() { return enabled; }

std::string positionTitle(const std::string& name, double seconds, double totalSeconds) {
  auto clock = [](double s) {
    if (s < 0) s = 0;
    // Whole tenths, rounded down; the small addition keeps a value such as 12.4999999 from showing
    // a tenth too few. 75.5 seconds are 755 tenths: 755 / 600 = 1 minute, 75 % 60 = 15 seconds, 5
    // tenths, so "1:15.5".
    const long tenths = static_cast<long>(s * 10 + 1e-6);
    char text[32];
    // There is no hours field; 3600 seconds read "60:00.0".
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return std::string(text);
  };
  return name + " \u2014 " + clock(seconds) + " / " + clock(totalSeconds);
}

void applyWindowRequests() {
  // The stop flag is read again before each request, so a stop raised while one is carried out
  // leaves the rest undone.
  while (enabled && !requests.empty() && playbackState.stopRequested.load(std::memory_order_acquire) == 0) {
    // A copy, as pop_front destroys the element.
    const Request r = requests.front();
    requests.pop_front();
    switch (r.kind) {
      case Request::TogglePause: togglePause(); break;
      case Request::Seek: seekBy(r.seconds); break;
      case Request::Step: stepBy(r.delta); break;
    }
  }
}

// theMovie must be open already, since its info sizes the snapshots. Volume and mute are left as
// they were and applied again, so they carry over from movie to movie.
void windowModeStartMovie(const char* path) {
  requests.clear();
  moviePath = path;
  movieName = movieDisplayName(moviePath);
  passStart = 0;
  resyncOnResume = false;
  soundHeld = false;
  readerStreamBytes = 0;
  startSeekIndex(seekIndex, theMovie.info);
  applyGain();
  windowShowWindowed(mainWindow(), playerSettings.screenWidth, playerSettings.screenHeight);
  showTitle(false);
}

void windowModeEndMovie() {
  startSeekIndex(seekIndex, MovieInfo{});  // frees the pictures
  windowSetTitle(mainWindow(), "KORVEL");
}

bool windowModeEvent(const Event& event) {
  if (!enabled) return false;
  switch (event.kind) {
    case EventKind::KeyDown: return keyDown(event.key);
    case EventKind::LeftButton: requests.push_back({Request::TogglePause}); return true;
    // Reporting the event as handled keeps the full-screen procedure from acting on it.
    case EventKind::RightButton: return true;  // not a control of the window
    case EventKind::DoubleClick: toggleFullScreen(); return true;
    case EventKind::Wheel: changeVolume(event.steps); return true;
    case EventKind::FileDropped: dropped.push_back(event.path); return true;
    case EventKind::Exposed: refreshVisiblePicture(); return true;
    // A desktop player plays on while another program is active.
    case EventKind::FocusLost: return true;
    default: return false;
  }
}

uint32_t passStartFrame() { return enabled ? passStart : 0; }

void resetPassStart() {
  passStart = 0;
  readerStreamBytes = 0;
  resyncOnResume = false;
  soundHeld = false;
}

void windowModeBeforeDecode(uint32_t frame) {
  if (!enabled) return;
  if (wantsSnapshot(seekIndex, frame)) notePictures(seekIndex, frame, frameRing.currentFrame, frameRing.previousFrame);
  // The unsigned difference works across a wrap of the tick count: with plainTitleAt at 500, tick
  // 600 gives 100 and restores the name, while tick 400 gives a value above 0x80000000 and waits.
  // While paused the position stays.
  if (positionInTitle && playbackState.paused == 0 && tickCount() - plainTitleAt < 0x80000000u) showTitle(false);
}

// To be called before the frame's chunk is read and its audio converted, because the file position
// and decoder state are taken as they stand.
void windowModeReaderFrame(uint32_t frame) {
  if (!enabled || !wantsSnapshot(seekIndex, frame)) return;
  SeekSoundState sound;
  sound.fileOffset = filePositionOf(theMovie.file);
  sound.streamBytes = readerStreamBytes;
  sound.adpcm = soundStream.adpcm;
  noteSoundState(seekIndex, frame, sound);
}

void windowModeReaderAudio(uint32_t streamBytes) {
  if (enabled) readerStreamBytes += streamBytes;
}

bool takeDroppedFile(std::string& path) {
  // path is left unchanged when there is no file.
  if (dropped.empty()) return false;
  path = dropped.front();
  dropped.pop_front();
  return true;
}

void clearDroppedFiles() { dropped.clear(); }

// The order matters: sound and reader stop first so that seekTo has the file and buffers to
// itself, the ring and sound state are then set to the target, and the reader starts last, when it
// can rely on them.
int seekPlaybackTo(uint32_t frame) {
  PlaybackState& state = playbackState;
  FrameRing& ring = frameRing;
  const uint32_t frames = playableFrames();
  // Nothing to seek in is not a failure. The test also keeps frames - 1 from wrapping.
  if (!enabled || frames == 0) return 1;
  const uint32_t target = std::min(frame, frames - 1);
  const bool paused = state.paused == 1;
  stopSound();
  soundHeld = false;
  stopReader();
  SeekTarget t = seekTarget();
  if (seekTo(seekIndex, t, target) != 1) {
    requestStop();
    return 0;
  }
  // The stream starts again at the target's sound, with the decoder state before it.
  resetSoundPosition();
  soundStream.adpcm = t.result.adpcm;
  // Counted from the movie's start although the stream begins anew, so snapshots noted after the
  // seek agree with those of a straight playback.
  readerStreamBytes = t.result.streamBytes;
  // Equal indices mean an empty ring; what it held belonged to the old position.
  ring.readIndex.store(target, std::memory_order_release);
  ring.showIndex.store(target, std::memory_order_release);
  ring.ringReady.store(0, std::memory_order_release);
  state.dropFrame = 0;
  state.originFrame = -1;
  passStart = target;
  if (paused) {
    // The reader stays stopped here and this call reads the single frame itself.
    showFrameNow();
    resyncOnResume = true;
    showTitle(true);
    return 1;
  }
  resyncOnResume = false;
  if (!startReader()) {
    requestStop();
    return 0;
  }
  waitForRingReady();
  showTitle(true);
  // Set after the wait for the ring, so filling it does not use up the title's time.
  plainTitleAt = tickCount() + kSeekTitleMs;
  return 1;
}

int32_t windowVolume() { return volume; }
bool windowMuted() { return muted; }

}  // namespace korvel

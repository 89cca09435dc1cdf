/*
 * Plays whole fixture movies through playMovie on memory backends and a fake clock, then reads the
 * present log back for the tests. SetUp installs the backends, clock and settings and stores the
 * test in running, through which the plain callback functions reach its hooks; TearDown undoes
 * this. While the movie plays, the loop's peeks and waits run script, and its sleeps advance time
 * and usually the sound before running onSleep. The reader thread sees the same clock but does not
 * move it. A call of play replaces the lines and message of the one before.
 */
#include "playback_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/frame_ring.h"
#include "base/last_error.h"
#include "app/main_window.h"
#include "app/playback.h"
#include "app/playback_state.h"
#include "app/present_log.h"
#include "authoring/movie_writer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/memory/display_memory.h"
#include "platform/memory/sound_memory.h"
#include "platform/sound.h"
#include "settings/player_settings.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace korvel::test {

namespace {

// Set before a playback starts its reader, so both threads can compare against it without a lock.
std::thread::id mainThread;
std::atomic<uint32_t> fakeMs{0};
PlaybackTest* running = nullptr;

bool onMainThread() { return std::this_thread::get_id() == mainThread; }

// Time moves by a millisecond each time the main thread reads it while the ring is
// ready, and by each sleep of the main thread; while the ring fills it stands still, as
// if the reader took no time. The reader's sleeps are short real pauses.
uint32_t fakeTicks() {
  // fetch_add returns the old time, so a read at 1000 yields 1001. A loop that polls the ticks
  // without sleeping therefore still sees time pass.
  if (onMainThread() && frameRing.ringReady.load(std::memory_order_acquire) == 1)
    return fakeMs.fetch_add(1, std::memory_order_relaxed) + 1;
  return fakeMs.load(std::memory_order_relaxed);
}

// A sleep of the main thread plays ms of sound, except while it waits for a frame that
// the reader has not read yet; then onSleep runs.
void fakeSleep(uint32_t ms) {
  // The reader gets a short real pause and leaves the fake time alone, so its speed on a given
  // machine does not change the schedule.
  if (!onMainThread()) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return;
  }
  fakeMs.fetch_add(ms, std::memory_order_relaxed);
  const uint32_t show = frameRing.showIndex.load(std::memory_order_relaxed);
  // With showIndex and readIndex both 3 in an eight-frame movie, the sound stands still. If it ran
  // on, a slow reader would make frames late and they could be dropped at random.
  if (show < frameRing.readIndex.load(std::memory_order_acquire) || show >= playableFrames()) moveCursorMs(ms);
  // At the end of the sleep, so that what onSleep sets is what the sleeper finds.
  if (running != nullptr && running->onSleep) running->onSleep();
}

const ClockOps kFakeClock{fakeTicks, fakeSleep};

// The script runs before the queue is examined, so an event it pushes is found by this same peek.
bool scriptedPeek() {
  if (running != nullptr && running->script) running->script();
  return memoryEventOps()->peek();
}
// Taking an event does not run the script, otherwise one look at the queue could count twice.
Event scriptedTake() { return memoryEventOps()->take(); }
void scriptedWait(uint32_t timeoutMs) {
  if (running != nullptr && running->script) running->script();
  memoryEventOps()->wait(timeoutMs);
}
const EventOps kScriptedEvents{scriptedPeek, scriptedTake, scriptedWait};

uint32_t sampleRate(const FixtureMovie& movie) { return movie.container == QEM ? 6000 : 48000; }

}  // namespace

// For QEM at the default timing this is 6000 * 1 / 60 = 100 samples of 4 bytes, 400 in all; at
// 48000 Hz it is 3200. Dividing before the 4 keeps the chunk a whole number of stereo samples. The
// sound flag is ignored here.
uint32_t fixtureAudioChunkBytes(const FixtureMovie& movie) {
  return sampleRate(movie) * movie.framePeriod / movie.timeBase * 4;
}

uint32_t fixtureStreamBytesPerMs(const FixtureMovie& movie) { return sampleRate(movie) * 4 / 1000; }

// Builds the file image in memory. Width and height count only for QEM, and without sound the
// audio chunks are empty whatever fixtureAudioChunkBytes returns.
std::vector<uint8_t> fixtureMovieBytes(const FixtureMovie& movie) {
  MovieSpec spec;
  spec.container = movie.container;
  const bool qem = movie.container == QEM;
  spec.width = qem ? movie.width : 128;
  spec.height = qem ? movie.height : 120;
  spec.timeBase = movie.timeBase;
  spec.framePeriod = movie.framePeriod;
  const uint32_t chunk = fixtureAudioChunkBytes(movie);
  if (qem) {
    spec.sampleCode = movie.sound ? 2 : 0;
    spec.channels = movie.sound ? 2 : 0;
    spec.rate = movie.sound ? sampleRate(movie) : 0;
  } else {
    spec.soundType = movie.sound ? 514 : 0;
  }
  spec.audioChunkBytes = movie.sound ? chunk : 0;
  spec.previewAudio.assign(spec.audioChunkBytes, 0);
  spec.preview = testPattern(spec.width, spec.height, 99);
  const TestCoding coding = movie.container == LUB ? TestCoding::Lub : TestCoding::Raw;
  const EncodedMovie encoded = encodeTestMovie(coding, spec.width, spec.height, movie.frames);
  std::vector<MovieFrameData> frames(movie.frames);
  for (uint32_t k = 0; k < movie.frames; ++k) {
    frames[k].video = encoded.chunks[k];
    // The padding is added to the chunk itself, so its size includes it. The default paddedFrame,
    // UINT32_MAX, matches no frame.
    if (k == movie.paddedFrame) frames[k].video.resize(frames[k].video.size() + movie.paddingBytes, 0xEE);
    // A little sound that differs per frame.
    frames[k].audio.assign(spec.audioChunkBytes, static_cast<uint8_t>(k + 1));
  }
  return buildMovie(spec, frames);
}

std::string writeFixtureMovie(const std::string& name, const FixtureMovie& movie) {
  const std::string path = writeTestFile(name, fixtureMovieBytes(movie));
  EXPECT_FALSE(path.empty()) << name;
  return path;
}

void pushKey(Key key) { pushMemoryEvent(Event{EventKind::KeyDown, key}); }
void pushEvent(EventKind kind) { pushMemoryEvent(Event{kind, Key::Other}); }

uint32_t fakeNow() { return fakeMs.load(std::memory_order_relaxed); }

// One millisecond at 6000 Hz is 24 bytes. Fractions of a byte are dropped, and a rate of 0 moves
// nothing.
void moveCursorMs(double ms) {
  const double bytes = theMovie.pcm.rate * 4.0 * ms / 1000.0;
  if (bytes >= 1) advanceMemoryPlayCursor(static_cast<uint32_t>(bytes));
}

void PlaybackTest::SetUp() {
  mainThread = std::this_thread::get_id();
  fakeMs.store(1000);
  running = this;
  useDisplayOps(memoryDisplayOps());
  resetMemoryDisplay();
  useSoundOps(memorySoundOps());
  resetMemorySound();
  useEventOps(&kScriptedEvents);
  clearMemoryEvents();
  setClockForTests(&kFakeClock);
  // The reset has to come before the two settings below, or it would overwrite them.
  resetSettings(playerSettings);
  playerSettings.noPause = 1;
  playerSettings.afterPlay = kAfterPlayEnd;
  // No focus event arrives by itself, and an inactive playback would wait for one.
  playbackState.appActive = 1;
  clearQuitRequest();
  clearLastError();
  logPath = testFilePath("present.log");
}

void PlaybackTest::TearDown() {
  // Cleared first, so that the callbacks cannot reach a test object that is about to be destroyed.
  running = nullptr;
  setClockForTests(nullptr);
  useEventOps(memoryEventOps());
  clearMemoryEvents();
  useSoundOps(nullptr);
  resetMemorySound();
  resetMemoryDisplay();
  clearQuitRequest();
  clearLastError();
  std::remove(logPath.c_str());
}

int PlaybackTest::play(const std::string& path) {
  EXPECT_TRUE(openPresentLog(logPath));
  const int result = playMovie(path.c_str());
  // The log must be closed before it is read back, so that its last lines are in the file.
  closePresentLog();
  const char* text = lastError();
  // Copied before clearLastError; a null text, meaning no error, becomes an empty string.
  errorText = text != nullptr ? text : "";
  clearLastError();
  lines.clear();
  std::ifstream in(logPath);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream fields(row);
    PresentLine line;
    fields >> line.index >> line.sincePassMs >> line.audioMs >> line.dropped >> line.crc;
    // A row with a missing or malformed column fails the test but is still kept, so the line count
    // stays that of the log.
    EXPECT_FALSE(fields.fail()) << row;
    lines.push_back(line);
  }
  return result;
}

std::vector<int64_t> PlaybackTest::indices() const {
  std::vector<int64_t> out;
  for (const PresentLine& line : lines) out.push_back(line.index);
  return out;
}

std::string PlaybackTest::message() const { return errorText; }

}  // namespace korvel::test

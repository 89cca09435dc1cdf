// Whole playbacks over the memory backends: fixture movies from the writer, a test clock
// whose sleeps move the memory sound cursor, a scripted user that pushes events while
// the loop runs, and the present log read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "movie/movie_info.h"
#include "platform/events.h"

namespace korvel::test {

struct FixtureMovie {
  ContainerKind container = QEM;
  uint32_t frames = 8;
  uint32_t width = 32;  // QEM only; GOR and LUB pictures are 128 x 120
  uint32_t height = 24;
  uint32_t timeBase = 60;
  uint32_t framePeriod = 1;
  bool sound = true;  // 16-bit stereo (QEM 6000 Hz, GOR and LUB 48000 Hz)
  // Bytes of padding behind one frame's video chunk (the chunk's size counts them).
  uint32_t paddedFrame = UINT32_MAX;
  uint32_t paddingBytes = 0;
};

// Writes the movie (frames of the moving test pattern; LUB frames in the LUB coding) and
// returns its path. Each frame's audio chunk is audioChunkBytes(movie) bytes.
std::string writeFixtureMovie(const std::string& name, const FixtureMovie& movie);
std::vector<uint8_t> fixtureMovieBytes(const FixtureMovie& movie);
uint32_t fixtureAudioChunkBytes(const FixtureMovie& movie);
// Bytes of the stream buffer per millisecond of sound.
uint32_t fixtureStreamBytesPerMs(const FixtureMovie& movie);

struct PresentLine {
  int64_t index = 0;
  double sincePassMs = 0;
  double audioMs = 0;
  int32_t dropped = 0;
  std::string crc;
};

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plays path with playerSettings (noPause and afterPlay END unless a test changes them).
  int play(const std::string& path);
  // The present log of the last play.
  const std::vector<PresentLine>& log() const { return lines; }
  std::vector<int64_t> indices() const;
  // LastError after the playback ("" when none).
  std::string message() const;

 public:
  // Called on the main thread each time the loop looks at the event queue.
  std::function<void()> script;
  // Called on the main thread at each of its sleeps, before the sound cursor moves.
  std::function<void()> onSleep;

  std::vector<PresentLine> lines;
  std::string errorText;
  std::string logPath;
};

// Queues a key press or another event for the loop.
void pushKey(Key key);
void pushEvent(EventKind kind);

// The test clock's state, for tests that look at it.
uint32_t fakeNow();
// Moves the memory sound cursor by ms of sound at the current movie's byte rate.
void moveCursorMs(double ms);

}  // namespace korvel::test

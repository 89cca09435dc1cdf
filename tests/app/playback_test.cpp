// Whole playbacks over the memory backends: containers, after-play modes, keys, reports.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <string>
#include <vector>

#include "app/frame_ring.h"
#include "app/main_window.h"
#include "app/playback.h"
#include "app/playback_state.h"
#include "display/display_device.h"
#include "display/display_layout.h"
#include "movie/movie_info.h"
#include "platform/memory/sound_memory.h"
#include "platform/sound.h"
#include "playback_fixture.h"
#include "settings/player_settings.h"
#include "sound/sound_stream.h"

namespace korvel::test {
namespace {

std::vector<int64_t> framesFrom(int64_t first, int64_t count) {
  std::vector<int64_t> out;
  for (int64_t k = 0; k < count; ++k) out.push_back(first + k);
  return out;
}

std::vector<int64_t> concat(std::initializer_list<std::vector<int64_t>> parts) {
  std::vector<int64_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Everything a playback made is released, whatever step it reached.
void expectTornDown() {
  EXPECT_EQ(frameRing.slots, nullptr);
  EXPECT_EQ(frameRing.currentFrame, nullptr);
  EXPECT_EQ(frameRing.audioScratch, nullptr);
  EXPECT_FALSE(theMovie.file.isOpen());
  EXPECT_EQ(theMovie.tables.videoSizes, nullptr);
  EXPECT_EQ(displayDevice.directDraw, nullptr);
  EXPECT_EQ(soundStream.device, nullptr);
  EXPECT_EQ(soundStream.stream, nullptr);
  EXPECT_EQ(playbackState.readerRun.load(), 0);
}

struct ContainerCase {
  ContainerKind container;
  bool sound;
};

class ContainerPlayback : public PlaybackTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerPlayback, ShowsThePreviewThenEveryFrameOnceInOrderOnTheSound) {
  FixtureMovie movie;
  movie.container = GetParam().container;
  movie.sound = GetParam().sound;
  movie.frames = 12;
  EXPECT_EQ(play(writeFixtureMovie("container.mov", movie)), kPlayDone);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 12)}));
  std::set<std::string> pictures;
  for (const PresentLine& line : log()) {
    pictures.insert(line.crc);
    EXPECT_EQ(line.dropped, 0);
    if (line.index < 0) {
      EXPECT_LT(line.sincePassMs, 0);
      continue;
    }
    if (!movie.sound) {
      EXPECT_EQ(line.audioMs, -1);
    } else {
      // Frame k is presented once k frames of sound have played (the cursor moves a
      // millisecond at a time).
      const double due = line.index * 1000.0 / 60;
      EXPECT_GE(line.audioMs, due - 0.01) << line.index;
      EXPECT_LT(line.audioMs, due + 1.01) << line.index;
    }
  }
  EXPECT_EQ(pictures.size(), log().size()) << "every frame of the pattern differs";
  expectTornDown();
}

// Restarts while the reader runs (LOOP at each end, then a replay from mode KEY) show
// the same pictures in every pass: no reader step mixes with a restart.
TEST_P(ContainerPlayback, EveryPassOfLoopsAndReplaysShowsTheSamePictures) {
  FixtureMovie movie;
  movie.container = GetParam().container;
  movie.sound = GetParam().sound;
  movie.frames = 5;
  int passes = 0;
  uint32_t last = 0;
  playerSettings.afterPlay = kAfterPlayLoop;
  script = [&] {
    const uint32_t show = frameRing.showIndex.load();
    if (show < last) ++passes;
    last = show;
    // After three passes in LOOP, go on in mode KEY and replay twice.
    if (passes == 3) playerSettings.afterPlay = kAfterPlayKey;
    if (show == movie.frames + 1) pushKey(passes < 5 ? Key::Space : Key::Escape);
  };
  EXPECT_EQ(play(writeFixtureMovie("passes.mov", movie)), kPlayDone);
  EXPECT_EQ(message(), "");
  ASSERT_EQ(log().size(), 1u + 6 * movie.frames);
  for (size_t i = 1 + movie.frames; i < log().size(); ++i) {
    const PresentLine& first = log()[1 + (i - 1) % movie.frames];
    EXPECT_EQ(log()[i].index, first.index);
    EXPECT_EQ(log()[i].crc, first.crc) << "line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerPlayback,
                         ::testing::Values(ContainerCase{QEM, true}, ContainerCase{QEM, false},
                                           ContainerCase{GOR, true}, ContainerCase{GOR, false},
                                           ContainerCase{LUB, true}, ContainerCase{LUB, false}));

using Playback = PlaybackTest;

TEST_F(Playback, SoundOffInTheSettingsPlaysSilentlyOnTheTicks) {
  playerSettings.sound = 0;
  EXPECT_EQ(play(writeFixtureMovie("silent.qem", FixtureMovie{})), kPlayDone);
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 8)}));
  for (const PresentLine& line : log()) EXPECT_EQ(line.audioMs, -1);
  EXPECT_TRUE(memorySoundCalls().empty());
}

// The scripted user: acts on the playback's state each time the loop looks for events.
TEST_F(Playback, KeyModeIdlesOnTheLastPictureAndSpaceReplaysFromFrameZero) {
  playerSettings.afterPlay = kAfterPlayKey;
  FixtureMovie movie;
  movie.frames = 5;
  int ends = 0;
  bool idle = false;
  script = [&] {
    const bool atEnd = frameRing.showIndex.load() == movie.frames + 1;
    if (atEnd && !idle) {
      ++ends;
      pushKey(ends == 1 ? Key::Space : Key::Escape);
    }
    idle = atEnd;
  };
  EXPECT_EQ(play(writeFixtureMovie("key.qem", movie)), kPlayDone);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 5), framesFrom(0, 5)}));
  EXPECT_EQ(log()[5].crc, log()[10].crc) << "both passes show the same pictures";
  EXPECT_EQ(log()[1].crc, log()[6].crc);
}

TEST_F(Playback, LoopModePlaysPassAfterPassUntilStopped) {
  playerSettings.afterPlay = kAfterPlayLoop;
  playerSettings.showPlayRate = 1;
  FixtureMovie movie;
  movie.frames = 4;
  int passes = 0;
  uint32_t last = 0;
  script = [&] {
    const uint32_t show = frameRing.showIndex.load();
    if (show < last) ++passes;
    last = show;
    if (passes == 2 && show == 2) pushKey(Key::Escape);
  };
  EXPECT_EQ(play(writeFixtureMovie("loop.qem", movie)), kPlayDone);
  const std::vector<int64_t> got = indices();
  ASSERT_GE(got.size(), 11u);
  EXPECT_EQ(std::vector<int64_t>(got.begin(), got.begin() + 11),
            concat({{-1}, framesFrom(0, 4), framesFrom(0, 4), framesFrom(0, 2)}));
  // The play-rate display does not stop a loop; the text of the last whole pass stays.
  EXPECT_EQ(message(), "          再生率\n\n 4 / 4 ( 100.00 % )");
}

TEST_F(Playback, EndModeStopsAfterTheLastFrame) {
  playerSettings.showPlayRate = 1;
  EXPECT_EQ(play(writeFixtureMovie("end.qem", FixtureMovie{})), kPlayDone);
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 8)}));
  EXPECT_EQ(message(), "          再生率\n\n 8 / 8 ( 100.00 % )");
}

// The sound runs ahead of the pictures once: while frame 100 is waited for, the cursor
// jumps to 112.5 frames of sound, so frames 101 to 112 are late and dropped.
TEST_F(Playback, TwelveLateFramesOfThreeHundredAreReportedAsNinetySixPercent) {
  playerSettings.showPlayRate = 1;
  FixtureMovie movie;
  movie.frames = 300;
  bool jumped = false;
  onSleep = [&] {
    if (jumped || frameRing.showIndex.load() != 100) return;
    // Frames may only be dropped while the next one is read: let the reader get ahead.
    while (frameRing.readIndex.load() < 120) std::this_thread::yield();
    const uint64_t played = memorySoundOps()->bytesPlayed(soundStream.stream);
    const uint64_t target = 1125 * fixtureAudioChunkBytes(movie) / 10;  // 112.5 frames
    ASSERT_LT(played, target);
    advanceMemoryPlayCursor(static_cast<uint32_t>(target - played));
    jumped = true;
  };
  EXPECT_EQ(play(writeFixtureMovie("drops.qem", movie)), kPlayDone);
  EXPECT_TRUE(jumped);
  EXPECT_EQ(message(), "          再生率\n\n 288 / 300 ( 96.00 % )");
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 101), framesFrom(113, 187)}));
  EXPECT_EQ(log().back().dropped, 12);
}

struct BenchCase {
  uint32_t frames;
  int32_t afterPlay;
  bool report;
};

class Benchmark : public PlaybackTest, public ::testing::WithParamInterface<BenchCase> {};

TEST_P(Benchmark, ReportsAfterExactlyFiveHundredFramesWithoutDropsOrPacing) {
  const BenchCase c = GetParam();
  playerSettings.benchMode = 1;
  playerSettings.afterPlay = c.afterPlay;
  FixtureMovie movie;
  movie.frames = c.frames;
  movie.width = 8;
  movie.height = 8;
  int passes = 0;
  uint32_t last = 0;
  script = [&] {
    // The sound runs far ahead: frames would be late if they were paced or dropped.
    moveCursorMs(100);
    const uint32_t show = frameRing.showIndex.load();
    if (show < last) ++passes;
    last = show;
    if (passes == 1 || show == c.frames + 1) pushKey(Key::Escape);  // a shorter movie
  };
  EXPECT_EQ(play(writeFixtureMovie("bench.qem", movie)), kPlayDone);
  const std::string text = message();
  if (c.report) {
    EXPECT_EQ(text.rfind("500フレームのベンチマーク結果\n\n              ", 0), 0u) << text;
    EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 500)}));
  } else {
    EXPECT_EQ(text, "");
    ASSERT_GE(log().size(), c.frames + 1);
  }
  for (const PresentLine& line : log()) EXPECT_EQ(line.dropped, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Benchmark,
                         ::testing::Values(BenchCase{500, kAfterPlayEnd, true}, BenchCase{500, kAfterPlayKey, true},
                                           BenchCase{500, kAfterPlayLoop, true}, BenchCase{620, kAfterPlayEnd, true},
                                           BenchCase{499, kAfterPlayEnd, false},
                                           BenchCase{499, kAfterPlayKey, false},
                                           BenchCase{499, kAfterPlayLoop, false}));


// The benchmark shows what flip mode shows, frame for frame, in every display mode:
// the cascade moves the rows of the picture presented last, also where the frame lands
// in the first cell before the cascade runs (overlay, software scaling).
struct BenchPictureCase {
  const char* name;
  int32_t overlay, wide, scale, gridSide, cascade;
  int32_t softwareScale;  // the layout the mode must give
};

class BenchPicture : public PlaybackTest, public ::testing::WithParamInterface<BenchPictureCase> {};

TEST_P(BenchPicture, EveryFrameEqualsFlipMode) {
  const BenchPictureCase c = GetParam();
  FixtureMovie movie;
  movie.frames = 10;
  movie.sound = false;
  const std::string path = writeFixtureMovie("bench-picture.qem", movie);
  std::vector<std::string> pictures[2];
  for (int32_t bench : {0, 1}) {
    playerSettings.benchMode = bench;
    playerSettings.overlay = c.overlay;
    playerSettings.wide = c.wide;
    playerSettings.scale = c.scale;
    playerSettings.gridSide = c.gridSide;
    playerSettings.cascade = c.cascade;
    EXPECT_EQ(play(path), kPlayDone) << message();
    EXPECT_EQ(displayLayout.softwareScale, c.softwareScale);
    EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 10)}));
    for (const PresentLine& line : log()) pictures[bench].push_back(line.crc);
  }
  EXPECT_EQ(pictures[1], pictures[0]);
  // The cascade shows different pictures from frame to frame.
  EXPECT_EQ(std::set<std::string>(pictures[0].begin(), pictures[0].end()).size(), pictures[0].size());
}

INSTANTIATE_TEST_SUITE_P(Modes, BenchPicture,
                         ::testing::Values(BenchPictureCase{"SoftwareScaleCascade", 0, 0, 1, 3, 1, 1},
                                           BenchPictureCase{"SoftwareZoomCascade", 0, 0, 2, 2, 1, 1},
                                           BenchPictureCase{"StretchCascade", 0, 1, 1, 3, 1, 0},
                                           BenchPictureCase{"OverlayCascade", 1, 0, 1, 3, 1, 0},
                                           BenchPictureCase{"OverlayCopies", 1, 0, 1, 3, 0, 0},
                                           BenchPictureCase{"SoftwareScaleCopies", 0, 0, 1, 4, 0, 1},
                                           BenchPictureCase{"StretchOneCopy", 0, 1, 1, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, ClosingTheWindowEndsThePlaybackAndAsksTheProgramToQuit) {
  script = [&] {
    if (frameRing.showIndex.load() == 3) pushEvent(EventKind::Quit);
  };
  FixtureMovie movie;
  movie.frames = 30;
  EXPECT_EQ(play(writeFixtureMovie("quit.qem", movie)), kPlayQuit);
  EXPECT_TRUE(quitRequested());
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 3)}));
  expectTornDown();
}

TEST_F(Playback, WhileInactiveTheLoopWaitsAndTheReaderFillsTheRing) {
  playbackState.appActive = 0;
  FixtureMovie movie;
  movie.frames = 200;  // more than the ring holds (120 slots at 60 frames a second)
  bool filled = false;
  script = [&] {
    if (filled || playbackState.appActive == 1) return;
    EXPECT_EQ(frameRing.showIndex.load(), 0u);
    if (frameRing.readIndex.load() == static_cast<uint32_t>(frameRing.lookahead)) {
      filled = true;
      pushEvent(EventKind::FocusGained);
    }
  };
  EXPECT_EQ(play(writeFixtureMovie("inactive.qem", movie)), kPlayDone);
  EXPECT_TRUE(filled);
  EXPECT_EQ(indices(), concat({{-1}, framesFrom(0, 200)}));
}

}  // namespace
}  // namespace korvel::test

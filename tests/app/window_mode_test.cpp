// The window controls over the memory backends: the full-screen player swallows them;
// in window mode a pause holds the stream, frame steps show the straight playback's
// pictures, seeks forward and back land on the straight playback's pictures and
// restart the stream there; the title's position text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/frame_ring.h"
#include "app/playback.h"
#include "app/playback_state.h"
#include "app/window_mode.h"
#include "platform/memory/memory_backend.h"
#include "platform/memory/sound_memory.h"
#include "playback_fixture.h"
#include "settings/player_settings.h"

namespace korvel::test {
namespace {

TEST(PositionTitle, MinutesSecondsAndTenths) {
  struct Case {
    double seconds, total;
    const char* want;
  };
  const Case cases[] = {
      {12.5, 100.0, "demo \u2014 0:12.5 / 1:40.0"}, {0, 0, "demo \u2014 0:00.0 / 0:00.0"},
      {59.96, 61, "demo \u2014 0:59.9 / 1:01.0"},   {600.0, 3725.4, "demo \u2014 10:00.0 / 62:05.4"},
      {-1, 2, "demo \u2014 0:00.0 / 0:02.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(positionTitle("demo", c.seconds, c.total), c.want) << c.seconds;
}

// 150 frames of LUB at 15 a second with sound: 5 s are 75 frames, a snapshot every 30.
FixtureMovie seekMovie() {
  FixtureMovie movie;
  movie.container = LUB;
  movie.frames = 150;
  movie.framePeriod = 4;
  return movie;
}

class WindowModeLoop : public PlaybackTest {
 protected:
  void TearDown() override {
    setWindowMode(false);
    PlaybackTest::TearDown();
  }
  uint32_t shown() const { return frameRing.showIndex.load(); }
  // The straight playback's picture of every frame.
  std::map<int64_t, std::string> straight(const std::string& path) {
    setWindowMode(false);
    EXPECT_EQ(play(path), kPlayDone);
    std::map<int64_t, std::string> crcs;
    for (const PresentLine& line : lines) crcs[line.index] = line.crc;
    return crcs;
  }
  void expectStraight(const std::map<int64_t, std::string>& crcs) {
    for (const PresentLine& line : lines) {
      if (line.index < 0) continue;
      ASSERT_TRUE(crcs.count(line.index)) << line.index;
      EXPECT_EQ(line.crc, crcs.at(line.index)) << "frame " << line.index;
    }
  }
};

// Without --window every window control is swallowed: the movie plays as it would.
TEST_F(WindowModeLoop, FullScreenIgnoresTheWindowControls) {
  const std::string path = writeFixtureMovie("ignore.lub", seekMovie());
  const std::map<int64_t, std::string> crcs = straight(path);
  bool pushed = false;
  script = [&] {
    if (pushed || shown() < 5) return;
    pushed = true;
    for (const Key key : {Key::Left, Key::Right, Key::Up, Key::Down, Key::Comma, Key::Period, Key::Nine, Key::Zero,
                          Key::M, Key::F, Key::S}) {
      pushKey(key);
    }
    Event wheel(EventKind::Wheel);
    wheel.steps = -3;
    pushMemoryEvent(wheel);
    Event drop(EventKind::FileDropped);
    drop.path = "/nowhere.lub";
    pushMemoryEvent(drop);
    pushEvent(EventKind::DoubleClick);
    pushEvent(EventKind::Exposed);
  };
  EXPECT_EQ(play(path), kPlayDone);
  ASSERT_TRUE(pushed);
  ASSERT_EQ(lines.size(), crcs.size());
  expectStraight(crcs);
  std::string next;
  EXPECT_FALSE(takeDroppedFile(next));
}

// Seeks while playing: the picture after each is the straight playback's at the target,
// and the stream starts again at its position 0 with that frame.
TEST_F(WindowModeLoop, SeeksLandOnTheStraightPictures) {
  const std::string path = writeFixtureMovie("seek.lub", seekMovie());
  const std::map<int64_t, std::string> crcs = straight(path);
  setWindowMode(true);
  int stage = 0;
  script = [&] {
    if (stage == 0 && shown() >= 11) {
      pushKey(Key::Right);  // from frame 10 to 85
      stage = 1;
    } else if (stage == 1 && shown() >= 100) {
      pushKey(Key::Left);  // from frame 99 back to 24
      stage = 2;
    } else if (stage == 2 && shown() >= 30 && shown() < 90) {
      pushKey(Key::Down);  // 60 s back: to frame 0
      stage = 3;
    }
  };
  resetMemorySound();
  EXPECT_EQ(play(path), kPlayDone);
  EXPECT_EQ(stage, 3);
  expectStraight(crcs);
  std::vector<int64_t> jumps;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].index != lines[i - 1].index + 1) jumps.push_back(lines[i].index);
  }
  ASSERT_EQ(jumps.size(), 3u) << ::testing::PrintToString(indices());
  EXPECT_EQ(jumps[0], 85);
  EXPECT_EQ(jumps[1], 24);
  EXPECT_EQ(jumps[2], 0);
  EXPECT_EQ(lines.back().index, 149);
}

// Pause and frame steps: the stream stops and plays on; steps show the straight
// pictures; resuming plays on from the frame after the last one shown.
TEST_F(WindowModeLoop, PauseStepsAndResume) {
  const std::string path = writeFixtureMovie("pause.lub", seekMovie());
  const std::map<int64_t, std::string> crcs = straight(path);
  setWindowMode(true);
  int stage = 0, looks = 0;
  script = [&] {
    ++looks;
    if (stage == 0 && shown() >= 40) {
      pushKey(Key::Space);
      stage = 1;
      looks = 0;
    } else if (stage == 1 && looks == 50) {
      EXPECT_FALSE(memoryStreamPlaying());
      pushKey(Key::Period);
      pushKey(Key::Period);
      pushKey(Key::Period);
      pushKey(Key::Comma);
      stage = 2;
      looks = 0;
    } else if (stage == 2 && looks == 50) {
      pushKey(Key::Space);
      stage = 3;
    }
  };
  resetMemorySound();
  EXPECT_EQ(play(path), kPlayDone);
  EXPECT_EQ(stage, 3);
  expectStraight(crcs);
  // …, 39, then the steps 40, 41, 42 and back to 41, and on from 42.
  std::vector<int64_t> around;
  for (const PresentLine& line : lines) {
    if (line.index >= 38 && line.index <= 44) around.push_back(line.index);
  }
  EXPECT_EQ(around, (std::vector<int64_t>{38, 39, 40, 41, 42, 41, 42, 43, 44}));
  EXPECT_EQ(lines.back().index, 149);
}

}  // namespace
}  // namespace korvel::test

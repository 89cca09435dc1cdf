// The window procedure's keys and buttons over the memory event queue, on the paused
// preview and in the middle of a movie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_backend.h"
#include "app/frame_ring.h"
#include "app/main_window.h"
#include "app/playback.h"
#include "app/playback_state.h"
#include "platform/events.h"
#include "playback_fixture.h"
#include "settings/player_settings.h"

namespace korvel::test {
namespace {

constexpr uint32_t kFrames = 6;

std::vector<int64_t> wholeMovie() {
  std::vector<int64_t> out{-1};
  for (int64_t k = 0; k < kFrames; ++k) out.push_back(k);
  return out;
}

struct InputCase {
  const char* name;
  std::vector<Event> events;
  bool plays;    // the whole movie is shown
  int quitList;  // Q was pressed
};

const Event kEsc{EventKind::KeyDown, Key::Escape};
const Event kSpace{EventKind::KeyDown, Key::Space};
const Event kQ{EventKind::KeyDown, Key::Q};
const Event kOther{EventKind::KeyDown, Key::Other};
const Event kLeft{EventKind::LeftButton, Key::Other};
const Event kRight{EventKind::RightButton, Key::Other};
const Event kLost{EventKind::FocusLost, Key::Other};
const Event kGained{EventKind::FocusGained, Key::Other};

// On the paused preview. A case that neither starts nor stops the movie is ended by an
// Esc after the loop has looked at the queue a while.
const InputCase kOnPreview[] = {
    {"Escape_stops", {kEsc}, false, 0},
    {"right_button_stops", {kRight}, false, 0},
    {"Q_stops_the_list", {kQ}, false, 1},
    {"other_keys_are_swallowed", {kOther, kOther}, false, 0},
    {"Space_starts", {kSpace}, true, 0},
    {"left_button_starts", {kLeft}, true, 0},
    {"focus_lost_and_back_then_Space", {kLost, kGained, kSpace}, true, 0},
};

class OnPreview : public PlaybackTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(OnPreview, KeysAndButtons) {
  playerSettings.noPause = 0;
  for (const Event& e : GetParam().events) pushMemoryEvent(e);
  int looks = 0;
  script = [&] {
    if (++looks == 200) pushKey(Key::Escape);
  };
  FixtureMovie movie;
  movie.frames = kFrames;
  EXPECT_EQ(play(writeFixtureMovie("preview.qem", movie)), kPlayDone);
  EXPECT_EQ(indices(), GetParam().plays ? wholeMovie() : std::vector<int64_t>{-1});
  EXPECT_EQ(playbackState.quitList, GetParam().quitList);
  if (!GetParam().plays && GetParam().quitList == 0 && GetParam().events.size() > 1) {
    EXPECT_GE(looks, 200) << "the movie was stopped by a key that should do nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, OnPreview, ::testing::ValuesIn(kOnPreview),
                         [](const auto& info) { return std::string(info.param.name); });

// In the middle of the movie (at frame 3): Space, the left button and other keys change
// nothing (there is no pause and no restart while a movie plays); Esc, the right button
// and Q stop it.
const InputCase kWhilePlaying[] = {
    {"Space_changes_nothing", {kSpace}, true, 0},
    {"left_button_changes_nothing", {kLeft}, true, 0},
    {"other_key_changes_nothing", {kOther}, true, 0},
    {"Escape_stops", {kEsc}, false, 0},
    {"right_button_stops", {kRight}, false, 0},
    {"Q_stops_the_list", {kQ}, false, 1},
};

class WhilePlaying : public PlaybackTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(WhilePlaying, KeysAndButtons) {
  bool pressed = false;
  script = [&] {
    if (pressed || frameRing.showIndex.load() != 3) return;
    for (const Event& e : GetParam().events) pushMemoryEvent(e);
    pressed = true;
  };
  FixtureMovie movie;
  movie.frames = kFrames;
  EXPECT_EQ(play(writeFixtureMovie("playing.qem", movie)), kPlayDone);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(indices(), GetParam().plays ? wholeMovie() : std::vector<int64_t>({-1, 0, 1, 2}));
  EXPECT_EQ(playbackState.quitList, GetParam().quitList);
}

INSTANTIATE_TEST_SUITE_P(Keys, WhilePlaying, ::testing::ValuesIn(kWhilePlaying),
                         [](const auto& info) { return std::string(info.param.name); });


}  // namespace
}  // namespace korvel::test

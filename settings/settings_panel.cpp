/*
 * Translates settings into button ids and back through the same tables, so a screen size or check
 * box added as a table row is handled in both directions. selectButtons builds the set shown at
 * opening, and readBackButtons turns the final set into settings. The other ids are mostly
 * computed from a base number, so the buttons of such a group must stay numbered consecutively.
 */
#include "settings/settings_panel.h"

#include <cstdint>

namespace korvel {

namespace {

struct ScreenSize {
  int id;
  int32_t width;
  int32_t height;
};

constexpr ScreenSize kScreenSizes[] = {
    {111, 320, 240}, {112, 640, 480}, {113, 800, 600}, {114, 1024, 768}, {115, 1280, 1024}};

// A check box and the flag it stands for (the sound box is ticked when sound is off).
struct CheckBox {
  int id;
  int32_t PlayerSettings::*flag;
  int32_t whenTicked;
};

constexpr CheckBox kCheckBoxes[] = {
    {102, &PlayerSettings::sound, 0},        {103, &PlayerSettings::noPause, 1},
    {104, &PlayerSettings::overlay, 1},      {105, &PlayerSettings::benchMode, 1},
    {107, &PlayerSettings::showPlayRate, 1}, {106, &PlayerSettings::bltWait, 1},
};

// After-play buttons 161, 162, 163 stand for END, KEY, LOOP.
constexpr int32_t kAfterPlayOf[] = {kAfterPlayEnd, kAfterPlayKey, kAfterPlayLoop};

}  // namespace

PanelButtons selectButtons(const PlayerSettings& s) {
  PanelButtons on;
  for (const ScreenSize& size : kScreenSizes) {
    if (s.screenWidth == size.width && s.screenHeight == size.height) on.insert(size.id);
  }
  // Wide and the zooms share one choice: wide hides the scale, otherwise scale 3 selects button
  // 123.
  if (s.wide == 1) {
    on.insert(125);
  } else if (s.scale >= 1 && s.scale <= 4) {
    on.insert(120 + s.scale);
  }
  if (s.ntsc == 1) on.insert(132);
  if (s.runo == 1) on.insert(133);
  if (s.ntsc == 0 && s.runo == 0) on.insert(131);
  if (s.gridSide >= 1 && s.gridSide <= 6) on.insert(140 + s.gridSide);
  if (s.cascade == 0 || s.cascade == 1) on.insert(151 + s.cascade);
  for (int i = 0; i < 3; ++i) {
    // afterPlay 0 (KEY) is found at index 1 and so selects button 162.
    if (s.afterPlay == kAfterPlayOf[i]) on.insert(161 + i);
  }
  for (const CheckBox& box : kCheckBoxes) {
    if (s.*box.flag == box.whenTicked) on.insert(box.id);
  }
  return on;
}

void readBackButtons(const PanelButtons& selected, PlayerSettings& s) {
  auto is = [&](int id) { return selected.count(id) != 0; };
  for (const ScreenSize& size : kScreenSizes) {
    if (is(size.id)) {
      s.screenWidth = size.width;
      s.screenHeight = size.height;
    }
  }
  // The "no correction" button is not read: neither of the other two means none.
  if (is(132)) {
    setNtsc(s, 1);
  } else {
    // Both flags are written here, so an old value cannot survive beside the new choice. With 132
    // and 133 both in the set, 132 wins.
    s.ntsc = 0;
    s.runo = is(133) ? 1 : 0;
  }
  // Wide leaves scale as it was, while a zoom chosen below also clears wide.
  if (is(125)) s.wide = 1;
  for (int32_t zoom = 1; zoom <= 4; ++zoom) {
    if (is(120 + zoom)) {
      s.scale = zoom;
      s.wide = 0;
    }
  }
  for (const CheckBox& box : kCheckBoxes) {
    // An unticked box stores the opposite flag: sound box 102 gives 0 when ticked and 1 - 0 = 1
    // when not.
    s.*box.flag = is(box.id) ? box.whenTicked : 1 - box.whenTicked;
  }
  for (int32_t side = 1; side <= 6; ++side) {
    if (is(140 + side)) s.gridSide = side;
  }
  if (is(151)) s.cascade = 0;
  if (is(152)) s.cascade = 1;
  for (int i = 0; i < 3; ++i) {
    if (is(161 + i)) s.afterPlay = kAfterPlayOf[i];
  }
}

}  // namespace korvel

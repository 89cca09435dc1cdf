/*
 * Checks the settings dialog in both directions and the control table it is built from. One table
 * of cases turns settings into the set of selected button ids. A second opens with that set, takes
 * ids away or adds some as a user's clicks would, and reads the result back into the same
 * settings. Both share the idea that a value without a button selects nothing in its group, and
 * that a group with nothing selected leaves its setting alone. The last tests walk the control
 * table for layout, grouping and matching ids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "resources/settings_panel.h"
#include "settings/settings_panel.h"
#include "support/settings_compare.h"

namespace korvel {
namespace {

using Change = std::function<void(PlayerSettings&)>;

struct SelectCase {
  const char* name;
  Change settings;
  // The complete expected set, so an id missing here must not be selected. A group without an id,
  // such as size at 400x300, shows no button as chosen.
  PanelButtons selected;
};

// GoogleTest finds this overload by argument lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

const SelectCase kSelectCases[] = {
    {"defaults", [](PlayerSettings&) {}, {111, 121, 131, 141, 151, 162}},
    {"400x300 has no size button", [](PlayerSettings& s) { s.screenWidth = 400; s.screenHeight = 300; },
     {121, 131, 141, 151, 162}},
    {"wide wins over scale", [](PlayerSettings& s) { s.wide = 1; s.scale = 2; },
     {111, 125, 131, 141, 151, 162}},
    {"zoom 5 and zoom 0", [](PlayerSettings& s) { s.scale = 5; }, {111, 131, 141, 151, 162}},
    {"cascade 2", [](PlayerSettings& s) { s.cascade = 2; }, {111, 121, 131, 141, 162}},
    {"everything else",
     [](PlayerSettings& s) {
       // Sound is the one check box setting given as 0 here, because its box is checked when sound
       // is off. With cascade 1 this adds all six ids from 102 to 107 to one radio button per
       // group.
       s.screenWidth = 1280; s.screenHeight = 1024; s.scale = 4; s.runo = 1; s.gridSide = 6;
       s.cascade = 1; s.afterPlay = kAfterPlayLoop; s.sound = 0; s.noPause = 1; s.overlay = 1;
       s.benchMode = 1; s.showPlayRate = 1; s.bltWait = 1;
     },
     {115, 124, 133, 146, 152, 163, 102, 103, 104, 105, 106, 107}},
    {"ntsc and END", [](PlayerSettings& s) { s.ntsc = 1; s.afterPlay = kAfterPlayEnd; s.gridSide = 3; },
     {111, 121, 132, 143, 151, 161}},
};

class PanelSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(PanelSelect, ShowsTheSettings) {
  PlayerSettings s;
  GetParam().settings(s);
  EXPECT_EQ(selectButtons(s), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Table, PanelSelect, ::testing::ValuesIn(kSelectCases));

struct ReadBackCase {
  const char* name;
  // Applied to default settings before the buttons are worked out, so it decides what the dialog
  // opens with.
  Change before;
  // From the buttons the dialog opened with: ids taken away, ids added.
  PanelButtons off;
  PanelButtons on;
  Change after;  // applied to `before` gives the expected settings
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

// A callable that does nothing, since calling an empty std::function would throw.
const Change kNone = [](PlayerSettings&) {};

// For "wide then 3x", wide 1 and scale 2 open with 125 selected. Swapping 125 for 123 must give
// scale 3 and wide 0. Where the opening value has no button, as with 400x300 or cascade 2, there
// is nothing to take away and the off list stays empty.
const ReadBackCase kReadBackCases[] = {
    {"untouched defaults", kNone, {}, {}, kNone},
    {"400x300 kept", [](PlayerSettings& s) { s.screenWidth = 400; s.screenHeight = 300; }, {}, {}, kNone},
    {"400x300 then 800x600", [](PlayerSettings& s) { s.screenWidth = 400; s.screenHeight = 300; },
     {}, {113}, [](PlayerSettings& s) { s.screenWidth = 800; s.screenHeight = 600; }},
    {"wide then 3x", [](PlayerSettings& s) { s.wide = 1; s.scale = 2; }, {125}, {123},
     [](PlayerSettings& s) { s.scale = 3; s.wide = 0; }},
    {"wide kept keeps scale", [](PlayerSettings& s) { s.wide = 1; s.scale = 2; }, {}, {}, kNone},
    {"full screen chosen", kNone, {121}, {125}, [](PlayerSettings& s) { s.wide = 1; }},
    {"zoom 7 kept", [](PlayerSettings& s) { s.scale = 7; }, {}, {}, kNone},
    {"cascade 2 kept", [](PlayerSettings& s) { s.cascade = 2; }, {}, {}, kNone},
    {"cascade 2 then none", [](PlayerSettings& s) { s.cascade = 2; }, {}, {151},
     [](PlayerSettings& s) { s.cascade = 0; }},
    {"delay on", kNone, {151}, {152}, [](PlayerSettings& s) { s.cascade = 1; }},
    {"ntsc", kNone, {131}, {132}, [](PlayerSettings& s) { s.ntsc = 1; }},
    {"runo over ntsc", [](PlayerSettings& s) { s.ntsc = 1; }, {132}, {133},
     [](PlayerSettings& s) { s.ntsc = 0; s.runo = 1; }},
    {"no correction", [](PlayerSettings& s) { s.runo = 1; }, {133}, {131},
     [](PlayerSettings& s) { s.runo = 0; }},
    {"all check boxes", kNone, {}, {102, 103, 104, 105, 106, 107},
     [](PlayerSettings& s) {
       s.sound = 0; s.noPause = 1; s.overlay = 1; s.benchMode = 1; s.bltWait = 1; s.showPlayRate = 1;
     }},
    {"check boxes cleared",
     [](PlayerSettings& s) { s.sound = 0; s.noPause = 1; s.benchMode = 1; }, {102, 103, 105}, {},
     [](PlayerSettings& s) { s.sound = 1; s.noPause = 0; s.benchMode = 0; }},
    {"36 copies and loop", kNone, {141, 162}, {146, 163},
     [](PlayerSettings& s) { s.gridSide = 6; s.afterPlay = kAfterPlayLoop; }},
    {"END", kNone, {162}, {161}, [](PlayerSettings& s) { s.afterPlay = kAfterPlayEnd; }},
};

class PanelReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(PanelReadBack, WritesTheButtonsBack) {
  const ReadBackCase& c = GetParam();
  PlayerSettings s;
  c.before(s);
  PanelButtons buttons = selectButtons(s);
  for (int id : c.off) buttons.erase(id);
  for (int id : c.on) buttons.insert(id);
  // Copied before the read-back changes s, so any field that the case does not mention must come
  // back unchanged.
  PlayerSettings want = s;
  c.after(want);
  // s still holds the opening settings here, which is how values like zoom 7 survive when no
  // button stands for them.
  readBackButtons(buttons, s);
  EXPECT_TRUE(sameSettings(s, want));
}

INSTANTIATE_TEST_SUITE_P(Table, PanelReadBack, ::testing::ValuesIn(kReadBackCases));

TEST(PanelTableTest, ThirtyButtonsInSevenGroupsEachWithItsTooltip) {
  std::map<int, int> buttonsPerGroup;
  std::set<int> ids;
  int buttons = 0;
  int groupBoxes = 0;
  int groupStarts = 0;
  // Matches no group id, so the first radio button in the table counts as a group start.
  int previousGroup = -1;
  for (std::size_t i = 0; i < kPanelControlCount; ++i) {
    const PanelControl& c = kPanelControls[i];
    // insert reports false in second when the id is already in the set.
    EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id " << c.id;
    EXPECT_LE(c.x + c.width, kPanelWidth) << c.id;
    EXPECT_LE(c.y + c.height, kPanelHeight) << c.id;
    const bool button = c.kind == PanelKind::kRadio || c.kind == PanelKind::kCheck;
    EXPECT_EQ(c.tooltip != nullptr, button) << c.id;
    if (button) ++buttons;
    if (c.kind == PanelKind::kGroupBox) ++groupBoxes;
    if (c.kind == PanelKind::kRadio) {
      ++buttonsPerGroup[c.group];
      // Stops the test on a null result, which the next line would dereference. A radio button's
      // group number is the id of its frame.
      ASSERT_NE(findPanelControl(c.group), nullptr);
      EXPECT_EQ(findPanelControl(c.group)->kind, PanelKind::kGroupBox);
      // Each group's first button starts it; later buttons of the same group do not.
      EXPECT_EQ(c.groupStart, c.group != previousGroup) << c.id;
      if (c.groupStart) ++groupStarts;
      previousGroup = c.group;
    }
  }
  // 24 radio buttons (5 + 5 + 3 + 6 + 2 + 3) and 6 check boxes.
  EXPECT_EQ(buttons, 30);
  EXPECT_EQ(groupBoxes, 6);  // the six check boxes are the seventh group, without a frame
  // Radio buttons of one group must stand together in the table: a group split by another would
  // need a second start and raise this count.
  EXPECT_EQ(groupStarts, 6);
  EXPECT_EQ(buttonsPerGroup, (std::map<int, int>{{110, 5}, {120, 5}, {130, 3}, {140, 6}, {150, 2}, {160, 3}}));
  EXPECT_STREQ(findPanelControl(113)->tooltip, "画面サイズを800x600にします");
  EXPECT_STREQ(findPanelControl(146)->tooltip, "もう、わけわからん");
  EXPECT_STREQ(findPanelControl(125)->label, "全画面");
  const char* title = findPanelControl(kPanelTitleId)->label;
  for (const char* part : {"KORVEL", "QEM", "LUB", "GOR", "TAM", "ver 0.16"}) {
    EXPECT_NE(std::strstr(title, part), nullptr) << part;
  }
  // An id outside the table gives null.
  EXPECT_EQ(findPanelControl(999), nullptr);
}

// Every button the model selects or reads exists in the table with the right kind.
TEST(PanelTableTest, ModelAndTableAgree) {
  PlayerSettings s;
  // Turns on every check box, so the loop below looks up their ids as well as the default radio
  // buttons.
  s.sound = 0; s.noPause = 1; s.overlay = 1; s.benchMode = 1; s.showPlayRate = 1; s.bltWait = 1;
  for (int id : selectButtons(s)) {
    const PanelControl* c = findPanelControl(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_TRUE(c->kind == PanelKind::kRadio || c->kind == PanelKind::kCheck) << id;
  }
  for (int id : {102, 103, 104, 105, 106, 107}) {
    EXPECT_EQ(findPanelControl(id)->kind, PanelKind::kCheck) << id;
  }
}

}  // namespace
}  // namespace korvel

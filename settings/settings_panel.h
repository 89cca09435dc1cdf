// The settings panel's model: which buttons show the settings, and what the buttons
// chosen on Open make of them. The dialog only reads and sets button states; both
// directions are here, over ids of resources/settings_panel.h.
#pragma once

#include <set>

#include "settings/player_settings.h"

namespace korvel {

using PanelButtons = std::set<int>;

// The radio buttons selected and check boxes ticked when the dialog opens. A group whose
// setting no button stands for (a screen size other than the five, a zoom other than 1
// to 4 while not wide, a cascade other than 0 and 1) has none selected.
PanelButtons selectButtons(const PlayerSettings& settings);

// Writes the state of the buttons back on Open. A radio group with no button selected
// leaves its setting as it was; check boxes are always read.
void readBackButtons(const PanelButtons& selected, PlayerSettings& settings);

}  // namespace korvel

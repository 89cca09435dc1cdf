// The settings panel of the Open File dialog: every control, in tab order, with its
// position and size in dialog units (a dialog unit is a quarter of the panel font's
// average character width across, an eighth of its height down).
#pragma once

#include <cstddef>

namespace korvel {

enum class PanelKind {
  kPlaceholder,  // where the file chooser's own controls go
  kTitle,        // the centred, sunken title line
  kRadio,
  kCheck,
  kGroupBox,
};

struct PanelControl {
  int id;
  PanelKind kind;
  int group;            // radio buttons: the id of their group box; 0 otherwise
  const char* label;    // UTF-8; nullptr for the placeholder
  const char* tooltip;  // UTF-8; nullptr for controls without one
  int x, y, width, height;
  bool groupStart;      // the first control of a radio group (or a control of its own)
};

constexpr int kPanelWidth = 296;   // dialog units
constexpr int kPanelHeight = 317;
constexpr int kPanelPlaceholderId = 1119;
constexpr int kPanelTitleId = 101;
constexpr char kPanelFont[] = "IPAPGothic";  // stands in for the panel's Japanese UI font
constexpr int kPanelFontPoints = 9;

extern const PanelControl kPanelControls[];
extern const std::size_t kPanelControlCount;

// The control with this id, or nullptr.
const PanelControl* findPanelControl(int id);

}  // namespace korvel

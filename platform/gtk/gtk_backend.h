// The GTK backends: the Open File dialog with the settings panel, and message boxes
// (Pango renders the panel's and the reports' Japanese texts).
#pragma once

#include "platform/message_box.h"
#include "settings/open_dialog.h"

namespace korvel {

const DialogOps* gtkDialogOps();
// A GTK message dialog; false (nothing shown) when GTK has no display.
const MessageBoxOps* gtkMessageBoxOps();

}  // namespace korvel

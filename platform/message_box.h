// Message boxes: a modal box captioned "KORVEL" with one OK button.
//
// The text (UTF-8) always goes to standard error as well. The box is a GTK message
// dialog where GTK has a display, else SDL's message box where an SDL video display
// exists; with neither, or with KORVEL_NO_MESSAGE_BOX=1 in the environment, standard
// error is all, and the call returns at once.
#pragma once

namespace korvel {

constexpr char kMessageBoxCaption[] = "KORVEL";

void showMessageBox(const char* text);

}  // namespace korvel

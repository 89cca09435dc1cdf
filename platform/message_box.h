// Message boxes: a modal box captioned "KORVEL" with one OK button.
//
// The text (UTF-8) always goes to standard error as well. The box itself comes from the
// message box service the edition chose (a GTK dialog, SDL's box, MessageBoxW, a page
// overlay); with none, or with KORVEL_NO_MESSAGE_BOX=1 in the environment, standard
// error is all, and the call returns at once.
#pragma once

namespace korvel {

constexpr char kMessageBoxCaption[] = "KORVEL";

struct MessageBoxOps {
  const char* name;
  // Shows text in a modal box and returns when it is closed; false when this backend
  // has no display to show it on.
  bool (*show)(const char* text);
};

void useMessageBoxOps(const MessageBoxOps* ops);

void showMessageBox(const char* text);

}  // namespace korvel

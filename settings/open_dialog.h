// The Open File dialog with the settings panel: a service that each edition provides.
//
// Modal, on the main thread, between playbacks. It starts where dialogStartFor(path)
// says (a path naming a folder is emptied, even when the dialog is then cancelled), shows
// the settings on the panel, and on Open writes the panel back into the settings and the
// choice into path in the layout of settings/dialog_selection.h. Cancel changes no
// setting. A choice longer than the buffer keeps the leading files that fit and says so
// in a message box; one that does not fit at all is refused and the dialog stays open.
#pragma once

#include "settings/player_settings.h"

namespace korvel {

struct DialogOps {
  const char* name;
  // true when the dialog can be shown (there is a display for it).
  bool (*available)();
  // 1 when the user pressed Open, 0 on Cancel or when no dialog can be shown.
  int (*open)(char* path, int pathSize, int& fileOffset, PlayerSettings& settings);
};

// The dialog service in use; until an edition chooses one there is no dialog.
void useDialogOps(const DialogOps* ops);
bool movieDialogAvailable();

// 1 when the user pressed Open, 0 on Cancel or when no dialog can be shown.
int openMovieDialog(char* path, int pathSize, int& fileOffset, PlayerSettings& settings);
// The same over the program's playerSettings.
int openMovieDialog(char* path, int pathSize, int& fileOffset);

}  // namespace korvel

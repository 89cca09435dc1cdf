// One GTK initialisation for the process, shared by the Open File dialog and the
// message boxes.
#pragma once

typedef struct _GtkDialog GtkDialog;

namespace korvel {

// true when GTK has a display. The first call initialises GTK (gtk_init_check, which
// fails instead of exiting when there is no display), unless neither DISPLAY nor
// WAYLAND_DISPLAY names one; later calls give the same answer.
// Without a session bus, GSETTINGS_BACKEND=memory and NO_AT_BRIDGE=1 are set first
// where they are unset, so GTK neither waits for nor warns about the bus.
bool gtkAvailable();

// Runs gtk_dialog_run on the dialog; a termination signal (SIGINT, SIGTERM) that
// arrives meanwhile closes it with GTK_RESPONSE_CANCEL within about 100 ms.
int gtkRunDialog(GtkDialog* dialog);

// Runs GTK's pending events, so that a closed window disappears at once.
void gtkDrainEvents();

}  // namespace korvel

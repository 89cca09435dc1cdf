// One GTK initialisation for the process, shared by the Open File dialog and the
// message boxes.
#pragma once

namespace korvel {

// true when GTK has a display. The first call initialises GTK (gtk_init_check, which
// fails instead of exiting when there is no display); later calls give the same answer.
// Without a session bus, GSETTINGS_BACKEND=memory and NO_AT_BRIDGE=1 are set first
// where they are unset, so GTK neither waits for nor warns about the bus.
bool gtkAvailable();

// Runs GTK's pending events, so that a closed window disappears at once.
void gtkDrainEvents();

}  // namespace korvel

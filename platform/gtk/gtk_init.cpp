/*
 * Initialises GTK at most once, on first demand, and runs dialogs so that a termination signal
 * ends them as a cancel, by polling the signal from a timer inside the dialog's own loop.
 */
#include "platform/gtk/gtk_init.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/termination.h"

namespace korvel {

namespace {

// Looks for an address or a socket only; it does not connect.
bool sessionBusExists() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info;
  return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name); v && *v) return true;
  }
  return false;
}

bool initialise() {
  // With no display named GTK cannot open one; trying would only print the Wayland
  // library's complaints about XDG_RUNTIME_DIR.
  if (!displayNamed()) return false;
  // Must come before gtk_init_check, which starts what reads these variables. The final 0 keeps
  // values already set.
  if (!sessionBusExists()) {
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    ::setenv("NO_AT_BRIDGE", "1", 0);
  }
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

}  // namespace

bool gtkAvailable() {
  // A failure is remembered too and not retried.
  static const bool available = initialise();
  return available;
}

namespace {

gboolean cancelOnTermination(gpointer dialog) {
  // The timer keeps running even after cancelling, because gtkRunDialog removes it by id
  // afterwards.
  if (terminationSignal() == 0) return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int gtkRunDialog(GtkDialog* dialog) {
  if (terminationSignal() != 0) return GTK_RESPONSE_CANCEL;
  const guint watch = g_timeout_add(100, cancelOnTermination, dialog);
  const int response = gtk_dialog_run(dialog);
  g_source_remove(watch);
  // A signal outweighs the button pressed.
  return terminationSignal() != 0 ? GTK_RESPONSE_CANCEL : response;
}

void gtkDrainEvents() {
  if (!gtkAvailable()) return;
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace korvel

/*
 * Shows a text in a modal GTK message box above other windows and returns once it is closed, or
 * reports false without a display so that the caller can tell nothing was shown.
 */
#include <gtk/gtk.h>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_init.h"

namespace korvel {

namespace {

bool showGtkBox(const char* text) {
  if (!gtkAvailable()) return false;
  // Passed through "%s" so that percent signs in the text are not read as formats.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), kMessageBoxCaption);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtkRunDialog(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  gtkDrainEvents();
  return true;
}

const MessageBoxOps kGtkBox{"gtk", showGtkBox};

}  // namespace

const MessageBoxOps* gtkMessageBoxOps() { return &kGtkBox; }

}  // namespace korvel

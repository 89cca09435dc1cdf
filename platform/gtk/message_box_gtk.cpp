#include <SDL.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gtk/gtk_init.h"
#include "platform/message_box.h"

namespace korvel {

namespace {

bool boxesSuppressed() {
  const char* value = std::getenv("KORVEL_NO_MESSAGE_BOX");
  return value && std::strcmp(value, "1") == 0;
}

// SDL's invisible drivers are no display a person could see a box on.
bool sdlHasDisplay() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

void showMessageBox(const char* text) {
  if (!text) return;
  std::fprintf(stderr, "%s: %s\n", kMessageBoxCaption, text);
  std::fflush(stderr);
  if (boxesSuppressed()) return;
  if (gtkAvailable()) {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                            GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), kMessageBoxCaption);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    gtkDrainEvents();
    return;
  }
  if (sdlHasDisplay()) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kMessageBoxCaption, text, nullptr);
  }
}

}  // namespace korvel

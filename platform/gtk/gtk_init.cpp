#include "platform/gtk/gtk_init.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace korvel {

namespace {

bool sessionBusExists() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info;
  return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool initialise() {
  if (!sessionBusExists()) {
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    ::setenv("NO_AT_BRIDGE", "1", 0);
  }
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

}  // namespace

bool gtkAvailable() {
  static const bool available = initialise();
  return available;
}

void gtkDrainEvents() {
  if (!gtkAvailable()) return;
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace korvel

#include "editions/linux/linux_backends.h"

#include <cstring>

#include "platform/events.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/memory/memory_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sound.h"
#include "settings/open_dialog.h"

namespace korvel {

namespace {

bool showBox(const char* text) { return gtkMessageBoxOps()->show(text) || sdlMessageBoxOps()->show(text); }

const MessageBoxOps kLinuxBoxes{"gtk+sdl", showBox};

}  // namespace

const MessageBoxOps* linuxMessageBoxOps() { return &kLinuxBoxes; }

const DisplayOps* chooseLinuxDisplay(const Window* window) {
  // The dummy driver shows nothing, and its software renderer costs about 18 ms a flip
  // there; the memory backend keeps the same picture readable at no cost.
  if (!windowHasDisplay(window) || std::strcmp(windowVideoDriver(window), "dummy") == 0) return memoryDisplayOps();
  return sdlDisplayOps();
}

void useLinuxBackends() {
  useWindowOps(sdlWindowOps());
  useEventOps(sdlEventOps());
  useSoundOps(sdlSoundOps());
  useMessageBoxOps(linuxMessageBoxOps());
  useDialogOps(gtkDialogOps());
}

}  // namespace korvel

/*
 * Installs the Win32 and DirectSound operation tables in one call; the display is left out of it
 * and chosen separately, from whether the given window has a screen.
 */
#include "editions/windows/windows_backends.h"

#include "platform/memory/memory_backend.h"
#include "platform/win32/win32_backend.h"
#include "settings/open_dialog.h"

namespace korvel {

void useWindowsBackends() {
  useFineTimerResolution();
  useWindowOps(win32WindowOps());
  useEventOps(win32EventOps());
  useSoundOps(directSoundOps());
  useMessageBoxOps(win32MessageBoxOps());
  useDialogOps(win32DialogOps());
}

const DisplayOps* chooseWindowsDisplay(const Window* window) {
  return windowHasDisplay(window) ? directDrawDisplayOps() : memoryDisplayOps();
}

}  // namespace korvel

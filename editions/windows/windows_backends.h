// The Windows edition's choice of backends: Win32 for the window, its messages, message
// boxes and the Open File dialog; DirectDraw for the display, DirectSound for the sound.
#pragma once

#include "platform/display.h"
#include "platform/window.h"

namespace korvel {

// Puts the Win32 window, events, message boxes and dialog and the DirectSound sound in
// place, with timers at 1 ms.
void useWindowsBackends();

// DirectDraw for the main window (the memory display only for a window without a screen).
const DisplayOps* chooseWindowsDisplay(const Window* window);

}  // namespace korvel

// The Linux edition's choice of backends: SDL2 for the window, its events, the display
// and the sound device; GTK3 for the Open File dialog and message boxes.
#pragma once

#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace korvel {

// Puts the SDL window, events and sound, the GTK dialog and the message boxes in place.
void useLinuxBackends();

// The SDL display where the window has a screen; the memory display when it is headless
// or on SDL's dummy driver, where nothing is seen (the SDL backend works there too
// when chosen with useDisplayOps).
const DisplayOps* chooseLinuxDisplay(const Window* window);

// A GTK message dialog where GTK has a display (Pango renders the Japanese reports),
// SDL's own box otherwise.
const MessageBoxOps* linuxMessageBoxOps();

}  // namespace korvel

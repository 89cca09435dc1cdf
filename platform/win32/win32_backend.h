// The Windows backends: the main window and its messages over Win32, the display over
// DirectDraw, the sound over DirectSound, MessageBoxW, and the Open File dialog with the
// settings panel over GetOpenFileNameW.
#pragma once

#include "platform/display.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "settings/open_dialog.h"

namespace korvel {

const WindowOps* win32WindowOps();
const EventOps* win32EventOps();
const DisplayOps* directDrawDisplayOps();
const SoundOps* directSoundOps();
const MessageBoxOps* win32MessageBoxOps();
const DialogOps* win32DialogOps();

// Millisecond sleeps and timers of the whole process at 1 ms instead of the system's
// default of about 15.6 ms, which would make the 1 ms polls of the pacing coarse.
void useFineTimerResolution();

}  // namespace korvel

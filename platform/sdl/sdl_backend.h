// The SDL backends: the main window and its events, the display and the sound device
// over SDL2, and SDL's own message box.
#pragma once

#include "platform/display.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace korvel {

const WindowOps* sdlWindowOps();
const EventOps* sdlEventOps();
const DisplayOps* sdlDisplayOps();
const SoundOps* sdlSoundOps();
// SDL's simple message box; shows nothing on SDL's invisible drivers.
const MessageBoxOps* sdlMessageBoxOps();

}  // namespace korvel

// The browser edition's backends, one per platform service (editions/web/main.cpp
// chooses them). The page's half lives in site/ (korvel-web.js, korvel-audio.js).
#pragma once

#include "platform/display.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "settings/open_dialog.h"

namespace korvel {

const DisplayOps* webDisplayOps();
const SoundOps* webSoundOps();
const EventOps* webEventOps();
const WindowOps* webWindowOps();
const MessageBoxOps* webMessageBoxOps();
const DialogOps* webDialogOps();

// The page can play sound (it has an AudioWorklet and sound was not turned off).
void setWebAudioAvailable(bool available);
// Queues an event for the player's main thread (any thread).
void pushWebEvent(const Event& event);

}  // namespace korvel

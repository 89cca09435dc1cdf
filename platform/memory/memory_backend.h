// The memory backends: display, sound and events without hardware, for tests and for
// runs without a display. Their test hooks: display_memory.h, sound_memory.h.
#pragma once

#include "platform/display.h"
#include "platform/events.h"
#include "platform/sound.h"

namespace korvel {

const DisplayOps* memoryDisplayOps();
const SoundOps* memorySoundOps();
const EventOps* memoryEventOps();

// Queues an event for the memory event queue's next take.
void pushMemoryEvent(const Event& event);
void clearMemoryEvents();

}  // namespace korvel

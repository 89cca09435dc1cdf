// Test hooks of the memory sound backend (memorySoundOps in platform/sound.h).
//
// The memory backend has no device: its stream buffer is plain bytes, and its play
// cursor moves only when a test moves it. Every call is logged by name, and a test can
// make any named call fail. Names: "createDevice", "setCooperativeLevel",
// "createPrimaryBuffer", "setPrimaryFormat", "playPrimary", "stopPrimary",
// "createStreamBuffer", "setPosition", "lock", "unlock", "play", "stop",
// "releaseStreamBuffer", "releasePrimaryBuffer", "releaseDevice" (playCursor and
// bytesPlayed are neither logged nor made to fail).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/memory_backend.h"

namespace korvel {

// Forgets every object, failure and logged call.
void resetMemorySound();
// The named call fails from now on (until resetMemorySound).
void failMemorySoundCall(const std::string& name);
// The calls made since the last reset, in order.
std::vector<std::string> memorySoundCalls();

// The stream buffer's bytes (empty when there is none).
std::vector<uint8_t> memoryStreamBytes();
bool memoryStreamPlaying();
uint32_t memoryStreamRate();
// Moves the play cursor on by bytes, wrapping, as a playing device would; counts them
// as played. Does nothing while the stream buffer is stopped.
void advanceMemoryPlayCursor(uint32_t bytes);

}  // namespace korvel

// Test hooks of the memory display backend (memoryDisplayOps).
//
// The backend keeps every surface in memory and "presents" by leaving the visible
// picture readable (readVisiblePicture). It logs each call it receives and can be told
// to fail chosen calls and to report other pixel masks. The hooks are module-level
// state, used by the main thread of a test only; resetMemoryDisplay restores the
// defaults (no failures, an empty log, 5-6-5 masks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/memory_backend.h"

namespace korvel {

struct DisplayCall {
  std::string name;   // "CreateSurface", "BltFast", "Flip", …
  int32_t surface;    // id of the surface the call works on (0: none)
  std::string detail; // arguments, e.g. "at 160,0 from 2 (0,0,160,120)"
  int result;
};

void resetMemoryDisplay();

// Calls are named DirectDrawCreate, SetCooperativeLevel, SetDisplayMode, CreateSurface,
// GetAttachedSurface, GetSurfaceDesc, Blt (fills and scaling blits), BltFast, Lock,
// Unlock, Flip, UpdateOverlay, Release. The nth call of that name from now on (1 the
// next one) and the times - 1 after it fail with nothing done; times < 0 fails every
// call from the nth on.
void failDisplayCall(const char* name, int32_t nth, int32_t times = 1);

void setMemoryPixelMasks(uint32_t red, uint32_t green, uint32_t blue);

const std::vector<DisplayCall>& displayCallLog();
void clearDisplayCallLog();
int32_t displayCallCount(const char* name);

}  // namespace korvel

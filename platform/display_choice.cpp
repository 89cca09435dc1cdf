#include <atomic>
#include <cstring>

#include "platform/display.h"
#include "platform/window.h"

namespace korvel {

namespace {
std::atomic<const DisplayOps*> current{nullptr};
}

void useDisplayOps(const DisplayOps* ops) { current.store(ops, std::memory_order_release); }

const DisplayOps& displayOps() {
  const DisplayOps* ops = current.load(std::memory_order_acquire);
  return ops != nullptr ? *ops : *memoryDisplayOps();
}

const DisplayOps* chooseDisplayOps(const Window* window) {
  // The dummy driver shows nothing, and its software renderer costs about 18 ms a
  // flip there; the memory backend keeps the same picture readable at no cost.
  if (!windowHasDisplay(window) || std::strcmp(windowVideoDriver(window), "dummy") == 0) return memoryDisplayOps();
  return sdlDisplayOps();
}

}  // namespace korvel

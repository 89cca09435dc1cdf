#include <atomic>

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
  return windowHasDisplay(window) ? sdlDisplayOps() : memoryDisplayOps();
}

}  // namespace korvel

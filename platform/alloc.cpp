/*
 * Hands out calloc memory, with an atomic countdown that can make one chosen allocation fail.
 */
#include "platform/alloc.h"

#include <atomic>

namespace korvel {

namespace {
std::atomic<int> allocationsUntilFailure{0};
}

void* allocZeroed(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  // From 2, this call lowers the count to 1 and allocates; the next finds 1, leaves 0 and fails.
  if (allocationsUntilFailure.load(std::memory_order_relaxed) > 0 &&
      allocationsUntilFailure.fetch_sub(1, std::memory_order_relaxed) == 1)
    return nullptr;
  return std::calloc(1, bytes);
}

void failAllocationForTests(int nth) { allocationsUntilFailure.store(nth > 0 ? nth : 0, std::memory_order_relaxed); }

}  // namespace korvel

// Zero-filled allocation that reports failure instead of throwing.
//
// Every buffer of a playback is made with allocZeroed and released with freeAndNull,
// which nulls the pointer so that a release after a partial setup, or a second release,
// is harmless.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace korvel {

// nullptr when the memory cannot be had (or bytes is 0).
void* allocZeroed(std::size_t bytes);

// Tests: the nth allocZeroed from now on fails (1 is the next one); 0 fails none.
void failAllocationForTests(int nth);

template <typename T>
T* allocZeroedArray(std::size_t count) {
  if (count != 0 && count > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
  return static_cast<T*>(allocZeroed(count * sizeof(T)));
}

template <typename T>
void freeAndNull(T*& pointer) {
  std::free(const_cast<void*>(static_cast<const void*>(pointer)));
  pointer = nullptr;
}

}  // namespace korvel

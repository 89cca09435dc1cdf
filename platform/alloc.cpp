#include "platform/alloc.h"

namespace korvel {

void* allocZeroed(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  return std::calloc(1, bytes);
}

}  // namespace korvel

/*
 * Splits a range at the ring's end: 4 bytes at offset 6 of 8 become 2 there and 2 at the start.
 */
#include <algorithm>

#include "platform/sound.h"

namespace korvel {

int lockRing(uint8_t* base, uint32_t size, uint32_t offset, uint32_t bytes, SoundParts* parts) {
  if (offset >= size || bytes > size) return 0;
  *parts = SoundParts{};
  parts->part1 = base + offset;
  parts->length1 = std::min(bytes, size - offset);
  if (parts->length1 < bytes) {
    parts->part2 = base;
    parts->length2 = bytes - parts->length1;
  }
  return 1;
}

}  // namespace korvel

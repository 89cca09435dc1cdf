// A stored movie pixel turned into a display pixel by bit moves: the arithmetic a PixelLut
// built for a layout holds in its entries, for kernels that convert without the table.
//
// Stored P (first byte high): green 5 in 15-11, red 10-6, blue 5-1, green's sixth bit in 0.
// 5-6-5: red to 15-11 and the sixth bit to 5 (both P << 5), green 5 to 10-6 (P >> 5),
// blue to 4-0 (P >> 1). 5-5-5: red to 14-10 (P << 4), green to 9-5 (P >> 6), blue.
#pragma once

#include <cstdint>
#include <cstring>

namespace korvel {

inline uint16_t convert565(uint32_t p) {
  return static_cast<uint16_t>(((p << 5) & 0xF820u) | ((p >> 5) & 0x07C0u) | ((p >> 1) & 0x001Fu));
}
inline uint16_t convert555(uint32_t p) {
  return static_cast<uint16_t>(((p << 4) & 0x7C00u) | ((p >> 6) & 0x03E0u) | ((p >> 1) & 0x001Fu));
}

// P from the two bytes read as one little-endian word (the table's index): the bytes swapped.
inline uint32_t storedFromWord(uint32_t word) { return ((word << 8) | (word >> 8)) & 0xFFFFu; }

inline uint32_t storedValue(const uint8_t* bytes) {
  uint16_t word;
  std::memcpy(&word, bytes, 2);
  return storedFromWord(word);
}

// The display pixel of the table index word for layout 0 (5-6-5) or 1 (5-5-5).
template <int Layout>
inline uint16_t convertWord(uint32_t word) {
  return Layout != 0 ? convert555(storedFromWord(word)) : convert565(storedFromWord(word));
}

}  // namespace korvel

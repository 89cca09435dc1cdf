/*
 * Computes a reflected CRC-32 with tables built at compile time, four bytes a step, then singly
 * for up to three left over.
 */
#include "base/crc32.h"

#include <array>

namespace korvel {

namespace {

// Four tables of the reflected polynomial 0xEDB88320: four bytes a step.
struct Tables {
  std::array<std::array<uint32_t, 256>, 4> t{};
  constexpr Tables() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
      // t[k][n] is the effect of byte n followed by k zero bytes, so the first of four bytes is
      // looked up in t[3] and the last in t[0].
      for (int k = 1; k < 4; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
    }
  }
};

constexpr Tables kTables;

}  // namespace

uint32_t crc32(uint32_t crc, const uint8_t* bytes, std::size_t length) {
  const auto& t = kTables.t;
  uint32_t c = ~crc;
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    c ^= uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
         uint32_t{bytes[i + 3]} << 24;
    c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
  }
  for (; i < length; ++i) c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace korvel

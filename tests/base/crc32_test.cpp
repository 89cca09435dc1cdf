// The project's CRC-32 against zlib's over lengths around the four-byte steps and over
// pieces continued from one another.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "base/crc32.h"

namespace korvel {
namespace {

std::vector<uint8_t> patternBytes(std::size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 23);
  }
  return bytes;
}

uint32_t zlibCrc(const uint8_t* p, std::size_t n) {
  return static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(n)));
}

TEST(Crc32, MatchesZlibOverLengthsAndPieces) {
  const std::vector<uint8_t> bytes = patternBytes(1000);
  for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 63u, 64u, 65u, 1000u}) {
    EXPECT_EQ(crc32Update(0, bytes.data(), n), zlibCrc(bytes.data(), n)) << n;
  }
  // Continued in pieces that do not fall on four-byte steps.
  uint32_t c = 0;
  std::size_t at = 0;
  for (std::size_t piece : {1u, 6u, 13u, 0u, 980u}) {
    c = crc32Update(c, bytes.data() + at, piece);
    at += piece;
  }
  EXPECT_EQ(c, zlibCrc(bytes.data(), 1000));
  EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u);  // the check value of CRC-32
}

}  // namespace
}  // namespace korvel

// CRC-32 (the polynomial of zlib, PNG and the present log), so that every edition can
// checksum pictures without linking zlib.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

// The CRC of bytes[0, length) continued from crc (0 to start).
uint32_t crc32(uint32_t crc, const uint8_t* bytes, std::size_t length);

}  // namespace korvel

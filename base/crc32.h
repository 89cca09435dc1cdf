// CRC-32 (the reflected polynomial 0xEDB88320 of zip and PNG), so that checksums need
// no compression library: crc32Update(0, bytes) gives the same value as zlib's crc32.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

// The CRC of the bytes continued from crc (0 for a first piece).
uint32_t crc32Update(uint32_t crc, const void* bytes, std::size_t length);

}  // namespace korvel

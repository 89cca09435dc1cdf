// Big-endian field reads of the header readers.
#include <cstdint>

#include "base/last_error.h"
#include "movie/movie_open.h"

namespace korvel {

namespace {

// Reads exactly count bytes (count <= 4); false after a failed or short read, which
// sets "header read error".
bool readField(FileHandle& file, uint8_t* bytes, std::size_t count) {
  if (readFile(file, bytes, count) != static_cast<int64_t>(count)) {
    setLastError("header read error");
    return false;
  }
  return true;
}

}  // namespace

// failed is set on an error but never cleared, so a caller can read a run of fields and test it
// once at the end, as readGorHeader does.
uint8_t readByte(FileHandle& file, bool& failed) {
  uint8_t b[1];
  if (!readField(file, b, 1)) {
    failed = true;
    return 0xFF;
  }
  return b[0];
}

uint16_t readU16(FileHandle& file, bool& failed) {
  uint8_t b[2];
  if (!readField(file, b, 2)) {
    failed = true;
    return 0xFFFF;
  }
  // The first byte is the high one: 0x12 0x34 gives 0x1234.
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t readU32(FileHandle& file, bool& failed) {
  uint8_t b[4];
  if (!readField(file, b, 4)) {
    failed = true;
    return 0xFFFFFFFFu;
  }
  // Each byte is widened before its shift; as a plain int, 0x80 shifted by 24 would run into the
  // sign bit.
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// Without the flag, a failure shows only in the last error: 0xFF may also be a real byte.
uint8_t readByte(FileHandle& file) {
  bool failed = false;
  return readByte(file, failed);
}

uint16_t readU16(FileHandle& file) {
  bool failed = false;
  return readU16(file, failed);
}

uint32_t readU32(FileHandle& file) {
  bool failed = false;
  return readU32(file, failed);
}

uint32_t filePosition(FileHandle& file) {
  int64_t position = filePositionOf(file);
  return position < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
}

}  // namespace korvel

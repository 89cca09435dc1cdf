// The sound service: one output device, a primary buffer that sets the output format,
// and one looping stream buffer that the player fills and the device plays.
//
// Each backend (platform/sdl/, platform/memory/) fills one SoundOps table; the program
// uses the table that useSoundOps chose (the edition's, or a test's). Objects are
// opaque handles; a null handle from a create call means the call failed. Results of
// int calls are 1 for success and 0 for failure.
//
// The stream buffer always holds 16-bit little-endian stereo at the rate given to
// setPrimaryFormat: 4 bytes per sample frame, rate * 4 bytes per second.
#pragma once

#include <cstdint>

namespace korvel {

// The bytes a lock hands out: one part, or two when the range wraps past the end of
// the buffer (the second then starts at byte 0; otherwise it is null with length 0).
struct SoundParts {
  uint8_t* part1 = nullptr;
  uint32_t length1 = 0;
  uint8_t* part2 = nullptr;
  uint32_t length2 = 0;
};

struct SoundOps {
  const char* name;
  // The default output device; null when there is none. Kept until releaseDevice.
  void* (*createDevice)();
  // Claims the device for this program so that its format may be set.
  int (*setCooperativeLevel)(void* device);
  // The primary buffer: the device's output, not yet running; null on failure.
  void* (*createPrimaryBuffer)(void* device);
  // Output runs as 16-bit stereo at rate samples per second from now on.
  int (*setPrimaryFormat)(void* primary, uint32_t rate);
  // The device runs from now on (a stream buffer that is not playing gives silence).
  int (*playPrimary)(void* primary);
  void (*stopPrimary)(void* primary);
  // A circular buffer of exactly bytes bytes, zero-filled, stopped, at position 0;
  // null on failure.
  void* (*createStreamBuffer)(void* device, uint32_t bytes);
  // The next play starts at offset; the count of played bytes starts again from 0.
  int (*setPosition)(void* stream, uint32_t offset);
  // The bytes [offset, offset + bytes) of the buffer, wrapping at its end, for
  // writing; 0 when offset or bytes do not fit in the buffer.
  int (*lock)(void* stream, uint32_t offset, uint32_t bytes, SoundParts* parts);
  // The bytes written into the parts of the matching lock will be played.
  void (*unlock)(void* stream, const SoundParts& parts);
  // Plays from the current position, wrapping at the end, until stop.
  int (*play)(void* stream);
  // Halts where it is; the position is kept.
  void (*stop)(void* stream);
  // The play cursor in [0, bytes): moves at the byte rate while the buffer plays,
  // without steps of a whole device period, and never past what the device has taken.
  uint32_t (*playCursor)(void* stream);
  // Bytes the play cursor has moved since the buffer was made or last positioned,
  // counting its wraps.
  uint64_t (*bytesPlayed)(void* stream);
  void (*releaseStreamBuffer)(void* stream);
  void (*releasePrimaryBuffer)(void* primary);
  void (*releaseDevice)(void* device);
};

// The table the program uses. Until one is chosen (or after nullptr), no sound device:
// createDevice gives null.
void useSoundOps(const SoundOps* ops);
const SoundOps& soundOps();

// A lock of bytes at offset in a ring of size bytes at base, for the backends that keep
// the stream in memory of their own: the parts as a lock hands them out. 0 (parts left
// as they were) when offset or bytes do not fit the ring.
int lockRing(uint8_t* base, uint32_t size, uint32_t offset, uint32_t bytes, SoundParts* parts);

}  // namespace korvel

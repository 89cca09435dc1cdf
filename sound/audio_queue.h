// Queueing each frame's audio into the stream buffer.
//
// The reader thread calls queueFrameAudio with the frame's audio chunk as read from the
// file. The frame's audio (its audioSizes entry, never more than the chunk holds) is
// converted to 16-bit stereo and written at writeCursor in pieces of at most
// kAudioPieceBytes output bytes, each locked and unlocked on its own.
//
// forEachAudioPiece is the one splitting of a frame into pieces; queueFrameAudio and
// the audio export of korvel-tool both go through it, so both write the same bytes.
#pragma once

#include <cstdint>

#include "platform/sound.h"
#include "sound/audio_convert.h"
#include "sound/sound_stream.h"

namespace korvel {

constexpr uint32_t kAudioPieceBytes = 10240;  // a multiple of 8: no piece splits a sample

// How a frame's audio is stored and converted.
struct AudioFormat {
  uint32_t sampleCode = 0;  // 2 or 3
  uint32_t channels = 0;    // 1 or 2
};

// Receives one piece: source points at its first stored byte, sourceBytes is what is
// left of the frame's audio from there (the converters read no further), pieceBytes
// the output bytes to produce. Returns 1, or 0 to stop the frame.
using AudioPieceWriter = int (*)(void* context, const uint8_t* source, uint32_t sourceBytes,
                                 uint32_t pieceBytes);

// Splits the frame's audio into pieces. audioSize is clamped to chunkBytes. 1, or 0
// when a writer call failed (the earlier pieces stay written).
int forEachAudioPiece(const uint8_t* chunk, uint32_t chunkBytes, uint32_t audioSize,
                      uint32_t outBytesPerInByte, AudioPieceWriter write, void* context);

// Converts sourceBytes of stored audio into the parts (both filled completely).
void convertAudio(const AudioFormat& format, AdpcmState& adpcm, const uint8_t* source,
                  uint32_t sourceBytes, const SoundParts& parts);

// position + bytes, wrapped into [0, bufferBytes).
int32_t advanceCursor(int32_t position, uint32_t bytes, int32_t bufferBytes);
int32_t advanceCursor(int32_t position, uint32_t bytes);  // over soundStream

// Locks pieceBytes at writeCursor, converts into the parts and unlocks. 1, or 0 with
// "error DirectSound Lock second".
int writeAudioPiece(SoundStream& s, const SoundOps& ops, const AudioFormat& format,
                    const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes);
int writeAudioPiece(const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes);

// Queues one frame's audio and moves writeCursor past it. 1, or 0 after a failed write.
int queueFrameAudio(SoundStream& s, const SoundOps& ops, const AudioFormat& format,
                    const uint8_t* chunk, uint32_t chunkBytes, uint32_t audioSize);

}  // namespace korvel

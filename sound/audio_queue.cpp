/*
 * Cuts a frame's stored audio into pieces, converts them and places them in the circular stream
 * buffer. queueFrameAudio sends a QueueContext through forEachAudioPiece to queuePiece, which
 * tries writeAudioPiece and falls back to skipPiece. writeAudioPiece leaves the cursor where it
 * is; its caller moves it, so a piece advances the cursor once whether or not it was written.
 * Pieces must be converted in stored order because the ADPCM state runs on from one to the next.
 */
#include "sound/audio_queue.h"

#include "base/last_error.h"
#include "movie/movie_info.h"
#include "sound/volume.h"

namespace korvel {

int forEachAudioPiece(const uint8_t* chunk, uint32_t chunkBytes, uint32_t audioSize,
                      uint32_t outBytesPerInByte, AudioPieceWriter write, void* context) {
  if (outBytesPerInByte == 0) return 1;
  if (audioSize > chunkBytes) audioSize = chunkBytes;  // never read past the chunk
  // 64 bits, since a 32-bit size times 8 can overflow. For example, 3000 stored bytes at 4 give
  // 12000 output bytes: a piece of 10240, then one of 1760 starting at stored byte 2560.
  uint64_t left = uint64_t{audioSize} * outBytesPerInByte;
  uint32_t consumed = 0;
  while (left > 0) {
    uint32_t piece = left < kAudioPieceBytes ? static_cast<uint32_t>(left) : kAudioPieceBytes;
    if (!write(context, chunk + consumed, audioSize - consumed, piece)) return 0;
    consumed += piece / outBytesPerInByte;
    left -= piece;
  }
  return 1;
}

void convertAudio(const AudioFormat& format, AdpcmState& adpcm, const uint8_t* source,
                  uint32_t sourceBytes, const SoundParts& parts) {
  if (format.sampleCode == 3) {
    decodeAdpcm4(source, sourceBytes, format.channels, adpcm, parts);
  } else {
    convertPcm16(source, sourceBytes, format.channels, parts);
  }
}

int32_t advanceCursor(int32_t position, uint32_t bytes, int32_t bufferBytes) {
  if (bufferBytes <= 0) return 0;
  // A negative position counts as 0. With a buffer of 48128 bytes, 48000 + 1000 = 49000 wraps to
  // 872.
  uint64_t next = static_cast<uint64_t>(position < 0 ? 0 : position) + bytes;
  return static_cast<int32_t>(next % static_cast<uint64_t>(bufferBytes));
}

int32_t advanceCursor(int32_t position, uint32_t bytes) {
  return advanceCursor(position, bytes, soundStream.bufferBytes);
}

int writeAudioPiece(SoundStream& s, const SoundOps& ops, const AudioFormat& format,
                    const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  SoundParts parts;
  // The null and negative tests come first, so lock is not reached with either. A failure returns
  // before any conversion, leaving the ADPCM state as it was; skipPiece relies on this to decode
  // the same piece exactly once.
  if (s.stream == nullptr || s.writeCursor < 0 ||
      !ops.lock(s.stream, static_cast<uint32_t>(s.writeCursor), pieceBytes, &parts)) {
    setLastError("error DirectSound Lock second");
    return 0;
  }
  convertAudio(format, s.adpcm, source, sourceBytes, parts);
  // The gain is applied in place, so it has to come before unlock. The cursor tells applyGain
  // whether the first byte starts a sample.
  applyGain(parts, static_cast<uint32_t>(s.writeCursor), streamGain());
  ops.unlock(s.stream, parts);
  return 1;
}

int writeAudioPiece(const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  AudioFormat format{theMovie.pcm.sampleCode, theMovie.pcm.channels};
  return writeAudioPiece(soundStream, soundOps(), format, source, sourceBytes, pieceBytes);
}

namespace {

struct QueueContext {
  SoundStream& stream;
  const SoundOps& ops;
  const AudioFormat& format;
  bool failed = false;
};

// A piece that cannot be written is skipped: its samples still pass through the ADPCM
// decoder (into scratch memory) and the write position still moves past it, so the
// frames after it keep their places in the stream and their decoder state.
void skipPiece(QueueContext& q, const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  static thread_local uint8_t scratch[kAudioPieceBytes];
  SoundParts parts;
  parts.part1 = scratch;
  parts.length1 = pieceBytes;
  // 16-bit conversion keeps no state, so only ADPCM needs the decoding. The scratch memory is
  // large enough because forEachAudioPiece limits a piece to kAudioPieceBytes.
  if (q.format.sampleCode == 3) convertAudio(q.format, q.stream.adpcm, source, sourceBytes, parts);
  q.stream.writeCursor = advanceCursor(q.stream.writeCursor, pieceBytes, q.stream.bufferBytes);
}

int queuePiece(void* context, const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  auto& q = *static_cast<QueueContext*>(context);
  // After one failure the frame's remaining pieces are skipped without another lock. Returning 1
  // keeps the splitting going to the end of the frame; the failure reaches queueFrameAudio through
  // the context instead.
  if (q.failed || !writeAudioPiece(q.stream, q.ops, q.format, source, sourceBytes, pieceBytes)) {
    q.failed = true;
    skipPiece(q, source, sourceBytes, pieceBytes);
    return 1;
  }
  q.stream.writeCursor = advanceCursor(q.stream.writeCursor, pieceBytes, q.stream.bufferBytes);
  return 1;
}

}  // namespace

int queueFrameAudio(SoundStream& s, const SoundOps& ops, const AudioFormat& format,
                    const uint8_t* chunk, uint32_t chunkBytes, uint32_t audioSize) {
  QueueContext context{s, ops, format};
  // Zero or less becomes 0, for which no piece is made and the call succeeds.
  uint32_t outBytes = s.outBytesPerInByte > 0 ? static_cast<uint32_t>(s.outBytesPerInByte) : 0;
  forEachAudioPiece(chunk, chunkBytes, audioSize, outBytes, queuePiece, &context);
  return context.failed ? 0 : 1;
}

}  // namespace korvel

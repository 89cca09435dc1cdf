/*
 * Walks a movie's frames from the first one and collects their converted sound in a byte vector.
 * movieStreamAudio skips a frame's video, reads its audio chunk and passes it to
 * forEachAudioPiece, which calls appendPiece for the pieces. An ExportContext of references
 * carries the output and the ADPCM state between those calls, so frames must be taken in file
 * order. wavHeader is independent of this and needs only a rate and a byte count.
 */
#include "sound/audio_export.h"

#include "base/last_error.h"
#include "platform/file.h"
#include "sound/audio_queue.h"

namespace korvel {

namespace {

struct ExportContext {
  std::vector<uint8_t>& out;
  const AudioFormat& format;
  AdpcmState& adpcm;
};

int appendPiece(void* context, const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  auto& e = *static_cast<ExportContext*>(context);
  size_t at = e.out.size();
  // The vector grows before its data pointer is taken, because growing may move the buffer. A
  // vector does not wrap, so the second part stays empty.
  e.out.resize(at + pieceBytes);
  convertAudio(e.format, e.adpcm, source, sourceBytes, SoundParts{e.out.data() + at, pieceBytes, nullptr, 0});
  return 1;
}

void putU32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void putU16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void putTag(std::vector<uint8_t>& v, const char* tag) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(tag[i]));
}

}  // namespace

int movieStreamAudio(Movie& movie, std::vector<uint8_t>& out) {
  const AudioFormat format{movie.pcm.sampleCode, movie.pcm.channels};
  const uint32_t outBytes = outBytesPerInByteFor(format.sampleCode, format.channels);
  if (outBytes == 0) return 1;
  if (movie.info.frameCount > 0 && (movie.tables.videoSizes == nullptr || movie.tables.audioSizes == nullptr)) {
    setLastError("frame table read error");
    return 0;
  }
  if (seekFileTo(movie.file, movie.info.dataOffset) < 0) {
    setLastError("frame read error");
    return 0;
  }
  std::vector<uint8_t> chunk(movie.info.audioChunkBytes);
  AdpcmState adpcm;
  ExportContext context{out, format, adpcm};
  for (uint32_t k = 0; k < movie.info.frameCount; ++k) {
    // The file stands at this frame's video. The full chunk is read below even when audioSizes is
    // smaller, so that the next turn starts at the next frame's video.
    if (seekFileBy(movie.file, movie.tables.videoSizes[k]) < 0) {
      setLastError("frame read error");
      return 0;
    }
    if (readFile(movie.file, chunk.data(), chunk.size()) != int64_t(chunk.size())) {
      setLastError("PCM read error");
      return 0;
    }
    forEachAudioPiece(chunk.data(), uint32_t(chunk.size()), movie.tables.audioSizes[k], outBytes,
                      appendPiece, &context);
  }
  return 1;
}

std::vector<uint8_t> wavHeader(uint32_t rate, uint32_t dataBytes) {
  std::vector<uint8_t> h;
  putTag(h, "RIFF");
  // Counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data chunk's
  // header make 36.
  putU32(h, 36 + dataBytes);
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  putU32(h, 16);
  putU16(h, 1);         // PCM
  putU16(h, 2);         // channels
  putU32(h, rate);
  putU32(h, rate * 4);  // bytes per second
  putU16(h, 4);         // block alignment
  putU16(h, 16);        // bits per sample
  putTag(h, "data");
  putU32(h, dataBytes);
  return h;
}

}  // namespace korvel

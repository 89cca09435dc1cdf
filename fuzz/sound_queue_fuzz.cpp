// A movie's sound converted and queued as the player does it: the whole stream as the
// export writes it, and every frame's audio queued into a stream buffer of the memory
// sound device sized as a playback sizes it (PCM and ADPCM, mono and stereo).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "platform/file.h"
#include "platform/memory/memory_backend.h"
#include "platform/memory/sound_memory.h"
#include "sound/audio_export.h"
#include "sound/audio_queue.h"
#include "sound/sound_stream.h"

namespace {

void queueAll(korvel::Movie& movie) {
  using namespace korvel;
  const AudioFormat format{movie.pcm.sampleCode, movie.pcm.channels};
  const uint32_t outBytes = outBytesPerInByteFor(format.sampleCode, format.channels);
  if (outBytes == 0 || movie.tables.videoSizes == nullptr || movie.tables.audioSizes == nullptr) return;
  const int64_t fileBytes = fileLength(movie.file);
  if (fileBytes < 0 || movie.info.audioChunkBytes > static_cast<uint64_t>(fileBytes)) return;
  resetMemorySound();
  const SoundOps& ops = *memorySoundOps();
  SoundStream s;
  s.outBytesPerInByte = static_cast<int32_t>(outBytes);
  SoundSetup setup;
  setup.rate = movie.pcm.rate;
  setup.audioChunkBytes = movie.info.audioChunkBytes;
  setup.slotCount = 4;
  setup.fileBytes = static_cast<uint64_t>(fileBytes);
  if (openSound(s, ops, setup) == 1 && resetSoundPosition(s, ops, 1) == 1 &&
      seekFileTo(movie.file, movie.info.dataOffset) >= 0) {
    std::vector<uint8_t> chunk(movie.info.audioChunkBytes);
    for (uint32_t k = 0; k < movie.info.frameCount; ++k) {
      if (seekFileBy(movie.file, movie.tables.videoSizes[k]) < 0) break;
      if (readFile(movie.file, chunk.data(), chunk.size()) != static_cast<int64_t>(chunk.size())) break;
      queueFrameAudio(s, ops, format, chunk.data(), static_cast<uint32_t>(chunk.size()), movie.tables.audioSizes[k]);
    }
  }
  closeSound(s, ops);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::MemoryFile file(data, size);
  korvel::Movie movie;
  if (korvel::openMovie(file.path(), movie) == 1 && korvel::readFrameTables(movie) == 1) {
    std::vector<uint8_t> stream;
    korvel::movieStreamAudio(movie, stream);
    queueAll(movie);
  }
  korvel::releaseMovie(movie);
  return 0;
}

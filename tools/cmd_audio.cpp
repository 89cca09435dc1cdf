// korvel-tool audio: writes a movie's sound as the player plays it, as a WAVE file.
#include <cstdio>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "sound/audio_convert.h"
#include "sound/audio_export.h"
#include "tools/atomic_output.h"
#include "tools/tool_command.h"

namespace korvel::tool {

namespace {

int runAudio(const std::vector<std::string>& args);

const Command kAudio{"audio", "korvel-tool audio FILE OUT.wav",
                     "Writes the movie's sound to OUT.wav (PCM, 16-bit, 2 channels, at the movie's rate): "
                     "for each frame in order exactly the bytes the player writes into its sound stream.",
                     runAudio};

int runAudio(const std::vector<std::string>& args) {
  if (wantsHelp(kAudio, args)) return 0;
  if (args.size() != 2) return usageError(kAudio);
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') return usageError(kAudio);
  }
  clearLastError();
  Movie movie;
  if (!openMovie(args[0].c_str(), movie) || !readFrameTables(movie)) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  if (outBytesPerInByteFor(movie.pcm.sampleCode, movie.pcm.channels) == 0) {
    std::fprintf(stderr, "korvel-tool audio: the movie has no sound that is played (sample code %u, %u channel(s))\n",
                 movie.pcm.sampleCode, movie.pcm.channels);
    releaseMovie(movie);
    return 1;
  }
  std::vector<uint8_t> stream;
  const int read = movieStreamAudio(movie, stream);
  const uint32_t rate = movie.pcm.rate;
  releaseMovie(movie);
  if (!read) return failWithLastError("PCM read error");
  if (stream.size() > 0xFFFFFFFFull - 36) {
    std::fprintf(stderr, "korvel-tool audio: the sound is too long for a WAVE file\n");
    return 1;
  }
  std::vector<uint8_t> header = wavHeader(rate, static_cast<uint32_t>(stream.size()));
  AtomicOutput out(args[1]);
  if (!out.open() || !out.write(header) || !out.write(stream) || !out.commit()) return 1;
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(audio, kAudio);

}  // namespace korvel::tool

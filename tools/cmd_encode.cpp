// korvel-tool encode: a QEM, GOR or LUB movie from raw 5-6-5 pictures and a WAV file.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "authoring/encode_movie.h"
#include "tools/progress_bar.h"
#include "tools/atomic_output.h"
#include "tools/picture_file.h"
#include "tools/read_all.h"
#include "tools/tool_command.h"

namespace korvel::tool {
namespace {

int runEncode(const std::vector<std::string>& args);

const Command kEncode{
    "encode",
    "korvel-tool encode [--container qem|gor|lub] [--codec raw|compressed] [--size WxH] [--time-base N] "
    "[--frame-period N] [--wide-source 0|1] [--preview-frame N] [--text LINE] [--audio IN.wav] "
    "[--sound adpcm|pcm] [--lookahead 1|2|3] [--threads N] FRAMES.rgb565 OUT",
    "Encodes raw little-endian RGB565 pictures (and 16-bit PCM WAV sound) into a movie.", runEncode};

const char* containerName(ContainerKind kind) { return kind == QEM ? "QEM" : kind == GOR ? "GOR" : "LUB"; }

bool endsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int runEncode(const std::vector<std::string>& args) {
  if (wantsHelp(kEncode, args)) return 0;
  EncodeSettings settings;
  std::string container, codec, audioPath, sound = "adpcm";
  uint32_t threads = 0;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    auto number = [&](uint32_t low, uint32_t high, uint32_t& out) {
      return hasValue && parseOptionNumber(a, args[++i], low, high, out);
    };
    if (a == "--container" && hasValue) {
      container = args[++i];
    } else if (a == "--codec" && hasValue) {
      codec = args[++i];
    } else if (a == "--size" && hasValue) {
      const std::string v = args[++i];
      const size_t x = v.find('x');
      if (x == std::string::npos || !parseOptionNumber("--size width", v.substr(0, x), 1, 65535, settings.width) ||
          !parseOptionNumber("--size height", v.substr(x + 1), 1, 65535, settings.height)) {
        return usageError(kEncode);
      }
    } else if (a == "--time-base") {
      if (!number(1, 1000000, settings.timeBase)) return usageError(kEncode);
    } else if (a == "--frame-period") {
      if (!number(1, 1000000, settings.framePeriod)) return usageError(kEncode);
    } else if (a == "--wide-source") {
      if (!number(0, 1, settings.wideSource)) return usageError(kEncode);
    } else if (a == "--preview-frame") {
      if (!number(0, 0xFFFFFFFFu, settings.previewFrame)) return usageError(kEncode);
    } else if (a == "--text" && hasValue) {
      settings.textLine = args[++i];
    } else if (a == "--audio" && hasValue) {
      audioPath = args[++i];
    } else if (a == "--sound" && hasValue) {
      sound = args[++i];
    } else if (a == "--lookahead") {
      uint32_t depth = 0;
      if (!number(1, 3, depth)) return usageError(kEncode);
      settings.adpcmLookahead = static_cast<int>(depth);
    } else if (a == "--threads") {
      if (!number(1, 64, threads)) return usageError(kEncode);
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return usageError(kEncode);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usageError(kEncode);
  const std::string& out = files[1];
  if (container.empty()) container = endsWith(out, ".qem") ? "qem" : endsWith(out, ".gor") ? "gor" : "lub";
  if (container == "qem") {
    settings.container = QEM;
  } else if (container == "gor") {
    settings.container = GOR;
  } else if (container == "lub") {
    settings.container = LUB;
  } else {
    return usageError(kEncode);
  }
  if (codec.empty()) codec = settings.container == GOR ? "raw" : "compressed";
  if (codec != "raw" && codec != "compressed") return usageError(kEncode);
  if (sound != "adpcm" && sound != "pcm") return usageError(kEncode);
  settings.compressed = codec == "compressed";
  settings.packedAudio = sound == "adpcm";

  PictureFile input;
  if (!openPictureFile(files[0], input)) return 1;
  const uint64_t pictureBytes = 2ull * settings.width * settings.height;
  if (input.bytes == 0 || input.bytes % pictureBytes != 0 || input.bytes / pictureBytes > 0xFFFFFFFFull) {
    std::fprintf(stderr, "%s holds %llu bytes, not a whole number of %u x %u RGB565 pictures\n", files[0].c_str(),
                 static_cast<unsigned long long>(input.bytes), settings.width, settings.height);
    return 1;
  }
  PictureInput pictures;
  pictures.count = static_cast<uint32_t>(input.bytes / pictureBytes);
  std::vector<uint8_t> bytes(pictureBytes);
  pictures.read = [&](uint32_t, uint16_t* out) {
    if (std::fread(bytes.data(), 1, bytes.size(), input.file) != bytes.size()) return false;
    for (size_t i = 0; i < bytes.size() / 2; ++i) out[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return true;
  };

  WavStream wav;
  AudioInput audio;
  if (!audioPath.empty()) {
    std::string error;
    if (!wav.open(audioPath, error)) {
      std::fprintf(stderr, "%s: %s\n", audioPath.c_str(), error.c_str());
      return 1;
    }
    audio.channels = wav.format.channels;
    audio.rate = wav.format.rate;
    audio.frames = wav.frames;
    audio.read = [&wav](uint64_t first, size_t count, int16_t* out) { return wav.read(first, count, out); };
  }

  AtomicOutput output(out);
  if (!output.open()) return 1;
  MovieSpec spec;
  EncodeReport report;
  EncodeOptions options;
  options.threads = threads;
  ProgressBar bar = startProgress("encoding");
  const EncodeProgress progress = [&](uint32_t done, uint32_t total) { updateProgress(bar, done, total); };
  const AudioInput* soundInput = audioPath.empty() ? nullptr : &audio;
  int ok = 0;
  clearLastError();
  if (std::fseek(output.file(), 0, SEEK_CUR) == 0) {
    // Failures to write are reported by the output itself, with their reason.
    MovieFileOutput file;
    file.write = [&](const uint8_t* data, size_t size) { return output.write(data, size); };
    file.rewind = [&] {
      if (std::fseek(output.file(), 0, SEEK_SET) == 0) return true;
      output.fail(errno);
      return false;
    };
    ok = encodeMovieFile(settings, pictures, soundInput, file, spec, report, progress, options);
  } else {
    // An output that cannot seek (a pipe): the whole movie is made in memory first.
    std::vector<MovieFrameData> frames;
    FrameOutput collect;
    collect.begin = [&](const MovieSpec&, uint32_t) { return true; };
    collect.frame = [&](MovieFrameData&& frame) {
      frames.push_back(std::move(frame));
      return true;
    };
    ok = encodeMovieStream(settings, pictures, soundInput, collect, spec, report, progress, options) &&
         output.write(buildMovie(spec, frames));
  }
  finishProgress(bar);
  if (ok == 0) {
    output.discard();
    return lastError() != nullptr ? failWithLastError("cannot encode") : 1;
  }
  if (!output.commit()) return 1;
  if (report.paddedAudioFrames > 0) {
    std::fprintf(stderr, "note: %llu sample frames of silence added after the sound's end\n",
                 static_cast<unsigned long long>(report.paddedAudioFrames));
  }
  if (report.droppedAudioFrames > 0) {
    std::fprintf(stderr, "note: the last %llu sample frames of sound are past the last picture and left out\n",
                 static_cast<unsigned long long>(report.droppedAudioFrames));
  }
  const uint64_t raw = pictureBytes * pictures.count;
  // The summary goes beside the movie, not into it, when the movie goes to standard output.
  std::FILE* summary = out == "-" ? stderr : stdout;
  std::fprintf(summary, "%s: %s, %u frames of %u x %u, video %llu bytes (%.1f %% of raw)", out.c_str(),
              containerName(settings.container), pictures.count, settings.width, settings.height,
              static_cast<unsigned long long>(report.videoBytes), 100.0 * report.videoBytes / raw);
  if (!audioPath.empty()) {
    const bool packed = spec.packedAudio;
    std::fprintf(summary, ", sound %u Hz %s %s, %u samples per frame", audio.rate, audio.channels == 1 ? "mono" : "stereo",
                packed ? "4-bit ADPCM" : "16-bit PCM", report.samplesPerFrame);
    if (packed) std::fprintf(summary, ", SNR %.1f dB", report.adpcmSnrDb);
  }
  std::fprintf(summary, "\n");
  return 0;
}

}  // namespace

KORVEL_TOOL_COMMAND(encode, kEncode);

}  // namespace korvel::tool

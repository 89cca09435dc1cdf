// korvel-tool export: a movie's pictures as Y4M, raw RGB or PNG files and its sound as
// a WAV file, decoded with the player's own decoders, for ffmpeg and image tools.
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <direct.h>
#define mkdir(path, mode) _mkdir(path)  // MinGW's C runtime takes no mode
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "codec/frame_export.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "sound/audio_export.h"
#include "tools/atomic_output.h"
#include "tools/picture_formats.h"
#include "tools/png_writer.h"
#include "tools/progress_bar.h"
#include "tools/tool_command.h"

namespace korvel::tool {
namespace {

int runExport(const std::vector<std::string>& args);

const Command kExport{"export",
                      "korvel-tool export FILE [--y4m OUT.y4m] [--rgb OUT.rgb] [--wav OUT.wav] [--png DIR [--frames LIST|all]] "
                      "[--preview OUT.png]",
                      "Decodes a movie into a Y4M file, raw 24-bit RGB pictures, a WAV file of its sound as the "
                      "player plays it and PNG pictures (frames chosen as 0,10,20-29 or all), for ffmpeg.",
                      runExport};

struct Outputs {
  std::string y4m, rgb, wav, pngDir, frames = "all", preview;
};

// Every file of one export: each output under a temporary name until the whole export
// has succeeded, PNG pictures removed again (and DIR, when this export made it) when a
// later step fails.
struct Files {
  std::unique_ptr<AtomicOutput> y4m, rgb, wav, preview;
  std::vector<std::string> pngs;
  std::string madeDir;

  bool commit() {
    for (auto* out : {&y4m, &rgb, &wav, &preview}) {
      if (*out && !(*out)->commit()) return false;
    }
    pngs.clear();
    madeDir.clear();
    return true;
  }
  ~Files() {
    for (const std::string& png : pngs) ::unlink(png.c_str());
    if (!madeDir.empty()) ::rmdir(madeDir.c_str());
  }
};

std::unique_ptr<AtomicOutput> openOutput(const std::string& path) {
  if (path.empty()) return nullptr;
  auto out = std::make_unique<AtomicOutput>(path);
  if (!out->open()) return nullptr;
  return out;
}

// Makes DIR and any missing folder above it; remembers the first folder it made.
bool makeFolders(const std::string& dir, std::string& made) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", dir.c_str(), std::strerror(ENOTDIR));
    return false;
  }
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0777) == 0) {
      if (made.empty()) made = part;
    } else if (errno != EEXIST) {
      std::fprintf(stderr, "cannot make %s: %s\n", part.c_str(), std::strerror(errno));
      return false;
    }
  }
  return true;
}

int exportPictures(Movie& movie, const Outputs& o, Files& files) {
  const MovieInfo& info = movie.info;
  const size_t pixels = static_cast<size_t>(info.width) * info.height;
  std::vector<bool> chosen;
  if (!o.pngDir.empty() && !parseFrameList(o.frames, info.frameCount, chosen)) {
    std::fprintf(stderr, "bad frame list '%s' (the movie has frames 0 to %u)\n", o.frames.c_str(),
                 info.frameCount == 0 ? 0 : info.frameCount - 1);
    return 2;
  }
  if (!o.y4m.empty() && !(files.y4m = openOutput(o.y4m))) return 1;
  if (!o.rgb.empty() && !(files.rgb = openOutput(o.rgb))) return 1;
  if (!o.pngDir.empty() && !makeFolders(o.pngDir, files.madeDir)) return 1;
  if (files.y4m) {
    const std::string header = y4mHeader(info.width, info.height, info.timeBase, info.framePeriod, info.wideSource == 1);
    if (!files.y4m->write(header.data(), header.size())) return 1;
  }
  ProgressBar bar = startProgress("exporting");
  bool failed = false;
  const int ok = decodeMoviePictures(movie, FrameExportOptions{}, [&](uint32_t k, const uint16_t* picture) {
    updateProgress(bar, k + 1, info.frameCount);
    if (files.y4m && !files.y4m->write(y4mFrame(picture, info.width, info.height))) failed = true;
    if (!failed && files.rgb && !files.rgb->write(rgb24FromRgb565(picture, pixels))) failed = true;
    if (!failed && !chosen.empty() && chosen[k]) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%06u.png", k);
      const std::string path = o.pngDir + name;
      if (writePng(path, static_cast<int>(info.width), static_cast<int>(info.height), 3,
                   rgb24FromRgb565(picture, pixels))) {
        files.pngs.push_back(path);
      } else {
        failed = true;
      }
    }
    return !failed;
  });
  finishProgress(bar);
  if (failed) return 1;
  return ok == 1 ? 0 : failWithLastError("frame read error");
}

int exportPreview(Movie& movie, const std::string& path, Files& files) {
  FrameExportOptions options;
  options.previewOnly = true;
  if (!(files.preview = openOutput(path))) return 1;
  bool failed = false;
  const int ok = decodeMoviePictures(movie, options, [&](uint32_t, const uint16_t* picture) {
    failed = !files.preview->write(
        encodePng(static_cast<int>(movie.info.width), static_cast<int>(movie.info.height), 3,
                  rgb24FromRgb565(picture, static_cast<size_t>(movie.info.width) * movie.info.height)));
    return !failed;
  });
  if (failed) return 1;
  return ok == 1 ? 0 : failWithLastError("frame read error");
}

// The sound as `korvel-tool audio` writes it: the player's stream, 16-bit stereo.
int exportSound(Movie& movie, const std::string& path, Files& files) {
  if (movie.pcm.sampleCode != 2 && movie.pcm.sampleCode != 3) {
    std::fprintf(stderr, "the movie has no sound that the player plays\n");
    return 1;
  }
  std::vector<uint8_t> stream;
  if (movieStreamAudio(movie, stream) != 1) return failWithLastError("frame read error");
  if (stream.size() > 0xFFFFFFFFull - 36) {
    std::fprintf(stderr, "the sound is too long for a WAV file\n");
    return 1;
  }
  if (!(files.wav = openOutput(path))) return 1;
  const bool ok = files.wav->write(wavHeader(movie.pcm.rate, static_cast<uint32_t>(stream.size()))) &&
                  files.wav->write(stream);
  return ok ? 0 : 1;
}

int runExport(const std::vector<std::string>& args) {
  if (wantsHelp(kExport, args)) return 0;
  Outputs o;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--y4m" && hasValue) o.y4m = args[++i];
    else if (a == "--rgb" && hasValue) o.rgb = args[++i];
    else if (a == "--wav" && hasValue) o.wav = args[++i];
    else if (a == "--png" && hasValue) o.pngDir = args[++i];
    else if (a == "--frames" && hasValue) o.frames = args[++i];
    else if (a == "--preview" && hasValue) o.preview = args[++i];
    else if (!a.empty() && a[0] == '-') return usageError(kExport);
    else files.push_back(a);
  }
  const bool pictures = !o.y4m.empty() || !o.rgb.empty() || !o.pngDir.empty();
  if (files.size() != 1 || (!pictures && o.preview.empty() && o.wav.empty())) return usageError(kExport);

  clearLastError();
  Movie movie;
  if (openMovie(files[0].c_str(), movie) != 1 || readFrameTables(movie) != 1) {
    releaseMovie(movie);
    return failWithLastError("file open error");
  }
  Files outputs;
  int status = 0;
  if (!o.preview.empty()) status = exportPreview(movie, o.preview, outputs);
  if (status == 0 && pictures) status = exportPictures(movie, o, outputs);
  if (status == 0 && !o.wav.empty()) status = exportSound(movie, o.wav, outputs);
  releaseMovie(movie);
  if (status == 0 && !outputs.commit()) status = 1;
  return status;
}

}  // namespace

KORVEL_TOOL_COMMAND(exportCommand, kExport);

}  // namespace korvel::tool

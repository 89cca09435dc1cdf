// korvel-tool export: a movie's pictures as Y4M, raw RGB or PNG files and its sound as
// a WAV file, decoded with the player's own decoders, for ffmpeg and image tools.
#include <cstdio>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "platform/file.h"
#include "codec/frame_export.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "sound/audio_export.h"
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

bool writeBytes(std::FILE* f, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

int exportPictures(Movie& movie, const Outputs& o) {
  const MovieInfo& info = movie.info;
  const size_t pixels = static_cast<size_t>(info.width) * info.height;
  std::vector<bool> chosen;
  if (!o.pngDir.empty() && !parseFrameList(o.frames, info.frameCount, chosen)) {
    std::fprintf(stderr, "bad frame list '%s' (the movie has frames 0 to %u)\n", o.frames.c_str(),
                 info.frameCount == 0 ? 0 : info.frameCount - 1);
    return 2;
  }
  std::FILE* y4m = nullptr;
  std::FILE* rgb = nullptr;
  auto closeAll = [&]() {
    if (y4m != nullptr) std::fclose(y4m);
    if (rgb != nullptr) std::fclose(rgb);
  };
  if (!o.y4m.empty() && (y4m = korvel::openStdioFile(o.y4m.c_str(), "wb")) == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", o.y4m.c_str());
    return 1;
  }
  if (!o.rgb.empty() && (rgb = korvel::openStdioFile(o.rgb.c_str(), "wb")) == nullptr) {
    closeAll();
    std::fprintf(stderr, "cannot write %s\n", o.rgb.c_str());
    return 1;
  }
  if (y4m != nullptr) {
    const std::string header = y4mHeader(info.width, info.height, info.timeBase, info.framePeriod, info.wideSource == 1);
    std::fputs(header.c_str(), y4m);
  }
  ProgressBar bar = startProgress("exporting");
  std::string failed;
  const int ok = decodeMoviePictures(movie, FrameExportOptions{}, [&](uint32_t k, const uint16_t* picture) {
    updateProgress(bar, k + 1, info.frameCount);
    if (y4m != nullptr && !writeBytes(y4m, y4mFrame(picture, info.width, info.height))) failed = o.y4m;
    if (rgb != nullptr && !writeBytes(rgb, rgb24FromRgb565(picture, pixels))) failed = o.rgb;
    if (!chosen.empty() && chosen[k]) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%06u.png", k);
      const std::string path = o.pngDir + name;
      if (!writePng(path, static_cast<int>(info.width), static_cast<int>(info.height), 3,
                    rgb24FromRgb565(picture, pixels))) {
        failed = path;
      }
    }
    return failed.empty();
  });
  finishProgress(bar);
  if (y4m != nullptr && std::fflush(y4m) != 0) failed = o.y4m;
  if (rgb != nullptr && std::fflush(rgb) != 0) failed = o.rgb;
  closeAll();
  if (!failed.empty()) {
    std::fprintf(stderr, "cannot write %s\n", failed.c_str());
    return 1;
  }
  return ok == 1 ? 0 : failWithLastError("frame read error");
}

int exportPreview(Movie& movie, const std::string& path) {
  FrameExportOptions options;
  options.previewOnly = true;
  bool written = false;
  const int ok = decodeMoviePictures(movie, options, [&](uint32_t, const uint16_t* picture) {
    written = writePng(path, static_cast<int>(movie.info.width), static_cast<int>(movie.info.height), 3,
                       rgb24FromRgb565(picture, static_cast<size_t>(movie.info.width) * movie.info.height));
    return written;
  });
  if (ok == 1) return 0;
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return failWithLastError("frame read error");
}

// The sound as `korvel-tool audio` writes it: the player's stream, 16-bit stereo.
int exportSound(Movie& movie, const std::string& path) {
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
  const std::vector<uint8_t> header = wavHeader(movie.pcm.rate, static_cast<uint32_t>(stream.size()));
  std::FILE* f = korvel::openStdioFile(path.c_str(), "wb");
  const bool ok = f != nullptr && writeBytes(f, header) && writeBytes(f, stream);
  if (f != nullptr && std::fclose(f) != 0) return std::fprintf(stderr, "cannot write %s\n", path.c_str()), 1;
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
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
  int status = 0;
  if (!o.preview.empty()) status = exportPreview(movie, o.preview);
  if (status == 0 && pictures) status = exportPictures(movie, o);
  if (status == 0 && !o.wav.empty()) status = exportSound(movie, o.wav);
  releaseMovie(movie);
  return status;
}

}  // namespace

KORVEL_TOOL_COMMAND(exportCommand, kExport);

}  // namespace korvel::tool

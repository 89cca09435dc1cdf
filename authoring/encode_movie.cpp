#include "authoring/encode_movie.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "base/last_error.h"
#include "authoring/encode_lub.h"
#include "authoring/encode_picture.h"
#include "authoring/encode_qem.h"
#include "authoring/adpcm_encoder.h"

namespace korvel {

namespace {

constexpr uint32_t kGorWidth = 128;
constexpr uint32_t kGorHeight = 120;
constexpr uint32_t kLubMaxFrames = 65535;
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;  // QEM offsets are 32-bit

bool checkSettings(const EncodeSettings& s, uint64_t frameCount) {
  if (s.width == 0 || s.height == 0) {
    setLastError("picture size must not be 0");
    return false;
  }
  if (s.container != QEM && (s.width != kGorWidth || s.height != kGorHeight)) {
    setLastErrorf("GOR and LUB pictures are 128 x 120, not %u x %u", s.width, s.height);
    return false;
  }
  if (frameCount == 0) {
    setLastError("no input pictures");
    return false;
  }
  if (s.container == LUB && frameCount > kLubMaxFrames) {
    setLastErrorf("LUB movies hold at most %u frames, not %llu", kLubMaxFrames,
                  static_cast<unsigned long long>(frameCount));
    return false;
  }
  if (s.previewFrame >= frameCount) {
    setLastErrorf("preview frame %u is past the last frame (%llu)", s.previewFrame,
                  static_cast<unsigned long long>(frameCount - 1));
    return false;
  }
  if (s.timeBase == 0 || s.framePeriod == 0) {
    setLastError("time base and frame period must not be 0");
    return false;
  }
  if (s.container != QEM && s.timeBase != 60) {
    setLastError("GOR and LUB movies have a time base of 60");
    return false;
  }
  if (s.container == GOR && s.compressed) {
    setLastError("GOR movies hold raw pictures only");
    return false;
  }
  if (s.container == LUB && !s.compressed) {
    setLastError("LUB movies hold compressed pictures only");
    return false;
  }
  if (s.container != QEM && s.wideSource != 1) {
    setLastError("GOR and LUB movies are always shown wide");
    return false;
  }
  if (s.textLine.find('\n') != std::string::npos) {
    setLastError("the text line must not hold a line feed");
    return false;
  }
  return true;
}

}  // namespace

uint32_t soundTypeFor(uint32_t rate, uint32_t channels) {
  const uint32_t base = channels == 1 ? 256 : channels == 2 ? 512 : 0;
  if (base == 0) return 0;
  switch (rate) {
    case 32000: return base;
    case 44100: return base + 1;
    case 48000: return base + 2;
    default: return 0;
  }
}

AudioInput audioInputOf(const PcmAudio& audio) {
  AudioInput in;
  in.channels = audio.channels;
  in.rate = audio.rate;
  in.frames = audio.frames();
  in.read = [&audio](uint64_t first, std::size_t frames, int16_t* out) {
    const uint64_t have = audio.frames();
    const std::size_t channels = audio.channels;
    for (std::size_t i = 0; i < frames; ++i) {
      for (std::size_t c = 0; c < channels; ++c)
        out[i * channels + c] = first + i < have ? audio.samples[(first + i) * channels + c] : 0;
    }
    return true;
  };
  return in;
}

namespace {

// Runs every task once over up to `threads` threads (this one among them).
void runTasks(std::vector<std::function<void()>>& tasks, unsigned threads) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < tasks.size();) tasks[i]();
  };
  std::vector<std::thread> helpers;
  const std::size_t extra = std::min<std::size_t>(std::max(threads, 1u), std::max<std::size_t>(tasks.size(), 1)) - 1;
  for (std::size_t t = 0; t < extra; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
}

// The movie's sound, frame by frame: where each frame's sample frames start, and the
// packed coder's state, which runs on from one chunk into the next as the player's
// decoder does.
struct SoundPlan {
  bool present = false;
  bool packed = false;
  uint32_t channels = 0;
  bool qem = false;
  uint64_t perPeriod = 0, timeBase = 1;  // QEM: start(k) = k * perPeriod / timeBase
  uint64_t perFrame = 0;                 // GOR and LUB: start(k) = k * perFrame
  uint64_t movieFrames = 0;              // start(frame count)
  uint64_t measured = 0;                 // sample frames of the input inside the movie
  AdpcmEncoder encoder;
  AdpcmCoderState check[2];  // the decoder's state, for the noise measurement
  double signal = 0, noise = 0;

  uint64_t start(uint64_t k) const { return qem ? k * perPeriod / timeBase : k * perFrame; }
};

void appendSampleBigEndian(std::vector<uint8_t>& out, int16_t sample);

// Frame k's 16-bit audio chunk and its size table entry.
bool makeAudioChunk(const SoundPlan& plan, const AudioInput& audio, uint64_t k, MovieFrameData& frame) {
  const uint64_t first = plan.start(k), count = plan.start(k + 1) - first;
  std::vector<int16_t> samples(count * plan.channels);
  if (count > 0 && !audio.read(first, count, samples.data())) return false;
  frame.audio.reserve(samples.size() * 2);
  for (int16_t v : samples) appendSampleBigEndian(frame.audio, v);
  frame.audioSize = static_cast<int64_t>(frame.audio.size());
  return true;
}

// The packed sound of frames k0 to k0 + n - 1: read at once, each channel coded on its
// own task (the channels are independent), then cut into the frames' chunks.
struct PackedBatch {
  uint64_t first = 0, count = 0, ahead = 0;
  std::vector<int16_t> samples;
  std::vector<uint8_t> codes[2];
  double signal[2] = {0, 0}, noise[2] = {0, 0};
};

bool readPackedBatch(const SoundPlan& plan, const AudioInput& audio, uint64_t k0, uint64_t n, PackedBatch& b) {
  b.first = plan.start(k0);
  b.count = plan.start(k0 + n) - b.first;
  // The coder looks up to three sample frames ahead, never past the movie's sound.
  b.ahead = std::min<uint64_t>(3, plan.movieFrames - b.first - b.count);
  b.samples.assign((b.count + b.ahead) * plan.channels, 0);
  return b.samples.empty() || audio.read(b.first, b.count + b.ahead, b.samples.data());
}

void codePackedChannel(SoundPlan& plan, PackedBatch& b, uint32_t c) {
  const std::size_t stride = plan.channels;
  b.codes[c].resize(b.count);
  encodeAdpcmChannel(plan.encoder.channel[c], b.samples.data() + c, stride, b.count, b.count + b.ahead,
                     plan.encoder.lookahead, b.codes[c].data());
  // The coding noise against the input, with the decoder's own arithmetic.
  b.signal[c] = b.noise[c] = 0;
  for (uint64_t i = 0; i < b.count; ++i) {
    const int16_t out = adpcmDecodeStep(plan.check[c], b.codes[c][i]);
    if (b.first + i < plan.measured) {
      const double x = b.samples[i * stride + c];
      b.signal[c] += x * x;
      b.noise[c] += (out - x) * (out - x);
    }
  }
}

void cutPackedBatch(SoundPlan& plan, PackedBatch& b, uint64_t k0, MovieFrameData* frames, uint64_t n) {
  for (uint32_t c = 0; c < plan.channels; ++c) {
    plan.signal += b.signal[c];
    plan.noise += b.noise[c];
  }
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t at = plan.start(k0 + i) - b.first, count = plan.start(k0 + i + 1) - plan.start(k0 + i);
    frames[i].audio = packAdpcmCodes(b.codes[0].data() + at, plan.channels > 1 ? b.codes[1].data() + at : nullptr,
                                     count, static_cast<int>(plan.channels));
  }
}

void appendSampleBigEndian(std::vector<uint8_t>& out, int16_t sample) {
  const uint16_t v = static_cast<uint16_t>(sample);
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

int encodeMovieStream(const EncodeSettings& s, const PictureInput& pictures, const AudioInput* audio,
                      const FrameOutput& output, MovieSpec& spec, EncodeReport& report,
                      const EncodeProgress& progress, const EncodeOptions& options) {
  report = EncodeReport{};
  const uint64_t pixels = static_cast<uint64_t>(s.width) * s.height;
  if (pixels == 0 || pixels > 0x40000000ull) {
    setLastError(pixels == 0 ? "picture size must not be 0" : "pictures of more than 2^30 pixels cannot be stored");
    return 0;
  }
  const uint64_t frameCount = pictures.count;
  if (!checkSettings(s, frameCount)) return 0;
  const uint32_t count = static_cast<uint32_t>(frameCount);

  SoundPlan sound;
  sound.present = audio != nullptr && audio->channels != 0;
  sound.packed = sound.present && s.container == LUB && s.packedAudio;

  spec = MovieSpec{};
  spec.container = s.container;
  spec.width = s.width;
  spec.height = s.height;
  spec.wideSource = s.container == QEM ? s.wideSource : 1;
  spec.codec = s.container == LUB ? 16 : s.compressed ? 1 : 0;
  spec.timeBase = s.timeBase;
  spec.framePeriod = s.framePeriod;
  spec.textLine = s.textLine;

  // How many sample frames of the input each movie frame carries. GOR and LUB store a
  // fixed chunk per frame: the nearest whole count (even for packed sound, whose bytes
  // hold two samples). QEM has a size per frame, so the counts follow the exact rate.
  if (sound.present) {
    const uint32_t channels = audio->channels;
    sound.channels = channels;
    if (s.container == QEM) {
      if (audio->rate < 8000 || audio->rate > 48000) {
        setLastErrorf("sound rate %u Hz cannot be played (8000 to 48000 Hz)", audio->rate);
        return 0;
      }
      spec.sampleCode = 2;
      spec.channels = channels;
      spec.rate = audio->rate;
      sound.qem = true;
      sound.perPeriod = static_cast<uint64_t>(audio->rate) * s.framePeriod;
      sound.timeBase = s.timeBase;
    } else {
      spec.soundType = soundTypeFor(audio->rate, channels);
      if (spec.soundType == 0) {
        setLastErrorf("sound of %u Hz with %u channels cannot be stored in a %s movie "
                      "(32000, 44100 or 48000 Hz, mono or stereo)",
                      audio->rate, channels, s.container == GOR ? "GOR" : "LUB");
        return 0;
      }
      spec.packedAudio = sound.packed;
      const double exact = static_cast<double>(audio->rate) * s.framePeriod / s.timeBase;
      uint64_t perFrame = sound.packed ? 2 * static_cast<uint64_t>(std::llround(exact / 2)) : std::llround(exact);
      if (perFrame == 0) perFrame = sound.packed ? 2 : 1;
      sound.perFrame = perFrame;
    }
    uint64_t largest = 0;
    for (uint32_t k = 0; k < count; ++k) largest = std::max(largest, sound.start(k + 1) - sound.start(k));
    report.samplesPerFrame = static_cast<uint32_t>(largest);
    spec.audioChunkBytes = static_cast<uint32_t>(sound.packed ? largest * channels / 2 : largest * channels * 2);
    const uint64_t inputFrames = audio->frames;
    sound.movieFrames = sound.start(count);
    sound.measured = std::min(inputFrames, sound.movieFrames);
    sound.encoder.lookahead = s.adpcmLookahead;
    report.paddedAudioFrames = sound.movieFrames > inputFrames ? sound.movieFrames - inputFrames : 0;
    report.droppedAudioFrames = inputFrames > sound.movieFrames ? inputFrames - sound.movieFrames : 0;
  }

  // The file must stay within the 32-bit offsets and sizes of its headers.
  const uint64_t rawBytes = pixels * 2;
  const uint64_t bound = 256 + 31000 + rawBytes + static_cast<uint64_t>(count) * (8 + rawBytes + 8 + spec.audioChunkBytes);
  if (bound > kMaxFileBytes) {
    setLastError("the movie would be larger than 4 GiB");
    return 0;
  }
  if (!output.begin(spec, count)) return 0;

  unsigned threads = options.threads;
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const uint32_t batch = threads == 1 ? 1 : 2 * threads;
  std::vector<uint16_t> input(pixels);
  // Pictures as stored pixels (LUB pictures as the codec can hold them); before[i] is
  // the picture before batch picture i (none before the first frame).
  std::vector<std::vector<uint16_t>> stored(batch);
  std::vector<uint16_t> last;  // the batch's last picture, the next batch's previous one
  std::vector<MovieFrameData> frames(batch);
  std::vector<std::function<void()>> tasks;
  PackedBatch packed;
  for (uint32_t k0 = 0; k0 < count; k0 += batch) {
    const uint32_t n = std::min(batch, count - k0);
    for (uint32_t i = 0; i < n; ++i) {
      if (!pictures.read(k0 + i, input.data())) {
        if (lastError() == nullptr) setLastErrorf("cannot read input picture %u", k0 + i);
        return 0;
      }
      stored[i] = storedPicture(input.data(), static_cast<uint32_t>(pixels));
      if (k0 + i == s.previewFrame) spec.preview = stored[i];  // raw: green keeps all six bits, also in LUB
      if (s.container == LUB) stored[i] = lubPicture(stored[i]);
    }
    tasks.clear();
    for (uint32_t i = 0; i < n; ++i) frames[i] = MovieFrameData{};
    for (uint32_t i = 0; i < n; ++i) {
      tasks.emplace_back([&, i] {
        // The first frame of a pass names no previous picture: before it the frame
        // buffers hold zeros, the preview or the end of the pass before, depending on
        // the player.
        const uint16_t* previous = i > 0 ? stored[i - 1].data() : k0 > 0 ? last.data() : nullptr;
        MovieFrameData& f = frames[i];  // the sound's task fills its other fields
        if (s.container == LUB) {
          f.video = encodeLubFrame(stored[i].data(), previous, s.width, s.height);
        } else if (s.compressed) {
          f.video = encodeQemFrame(stored[i].data(), previous, s.width, s.height);
        } else {
          f.video = rawPictureChunk(stored[i]);
        }
      });
    }
    // The sound runs on in one line through the frames, beside the pictures; packed
    // sound one line per channel.
    bool soundRead = true;
    if (sound.packed) {
      soundRead = readPackedBatch(sound, *audio, k0, n, packed);
      for (uint32_t c = 0; c < sound.channels && soundRead; ++c)
        tasks.emplace_back([&, c] { codePackedChannel(sound, packed, c); });
    } else if (sound.present) {
      tasks.emplace_back([&] {
        for (uint32_t i = 0; i < n && soundRead; ++i) soundRead = makeAudioChunk(sound, *audio, k0 + i, frames[i]);
      });
    }
    if (soundRead) runTasks(tasks, threads);
    if (!soundRead) {
      if (lastError() == nullptr) setLastError("cannot read the input sound");
      return 0;
    }
    if (sound.packed) cutPackedBatch(sound, packed, k0, frames.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
      report.videoBytes += frames[i].video.size();
      if (!output.frame(std::move(frames[i]))) return 0;
      if (progress) progress(k0 + i + 1, count);
    }
    last.swap(stored[n - 1]);
  }
  if (sound.packed) {
    report.adpcmSnrDb = sound.noise > 0 ? 10 * std::log10(sound.signal / sound.noise) : sound.signal > 0 ? 200.0 : 0.0;
  }
  return 1;
}

MovieFileOutput movieFileOutputOf(std::FILE* file) {
  MovieFileOutput out;
  out.write = [file](const uint8_t* data, std::size_t size) {
    if (size == 0 || std::fwrite(data, 1, size, file) == size) return true;
    setLastError("cannot write the movie");
    return false;
  };
  out.rewind = [file] {
    if (std::fseek(file, 0, SEEK_SET) == 0) return true;
    setLastError("cannot write the movie");
    return false;
  };
  return out;
}

int encodeMovieFile(const EncodeSettings& settings, const PictureInput& pictures, const AudioInput* audio,
                    const MovieFileOutput& out, MovieSpec& spec, EncodeReport& report, const EncodeProgress& progress,
                    const EncodeOptions& options) {
  MovieTables tables;
  std::vector<uint8_t> bytes;
  auto put = [&](const std::vector<uint8_t>& data) { return out.write(data.data(), data.size()); };
  FrameOutput output;
  output.begin = [&](const MovieSpec& s, uint32_t frameCount) {
    // The head's length depends on the frame count alone, not on the table values.
    MovieTables room;
    room.videoSizes.assign(frameCount, 0);
    room.audioSizes.assign(frameCount, 0);
    tables.videoSizes.reserve(frameCount);
    tables.audioSizes.reserve(frameCount);
    return put(std::vector<uint8_t>(movieHead(s, room).size(), 0));
  };
  output.frame = [&](MovieFrameData&& frame) {
    addToTables(tables, spec, frame);
    bytes.clear();
    appendFrameBytes(bytes, spec, frame);
    return put(bytes);
  };
  if (!encodeMovieStream(settings, pictures, audio, output, spec, report, progress, options)) return 0;
  return out.rewind() && put(movieHead(spec, tables)) ? 1 : 0;
}

int encodeMovie(const EncodeSettings& s, const std::vector<uint16_t>& pictures, const PcmAudio* audio,
                MovieSpec& spec, std::vector<MovieFrameData>& frames, EncodeReport& report,
                const EncodeProgress& progress) {
  const uint64_t pixels = static_cast<uint64_t>(s.width) * s.height;
  if (pixels == 0 || pictures.size() % pixels != 0) {
    setLastError(pixels == 0 ? "picture size must not be 0" : "input is not a whole number of pictures");
    return 0;
  }
  if (pictures.size() / pixels > 0xFFFFFFFFull) {
    setLastError("too many input pictures");
    return 0;
  }
  PictureInput input;
  input.count = static_cast<uint32_t>(pictures.size() / pixels);
  input.read = [&](uint32_t k, uint16_t* out) {
    std::copy_n(pictures.data() + k * pixels, pixels, out);
    return true;
  };
  AudioInput sound;
  if (audio != nullptr) sound = audioInputOf(*audio);
  frames.clear();
  FrameOutput output;
  output.begin = [&](const MovieSpec&, uint32_t frameCount) {
    frames.reserve(frameCount);
    return true;
  };
  output.frame = [&](MovieFrameData&& frame) {
    frames.push_back(std::move(frame));
    return true;
  };
  return encodeMovieStream(s, input, audio != nullptr ? &sound : nullptr, output, spec, report, progress);
}

}  // namespace korvel

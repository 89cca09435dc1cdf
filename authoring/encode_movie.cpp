#include "authoring/encode_movie.h"

#include <algorithm>
#include <cmath>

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

void appendSampleBigEndian(std::vector<uint8_t>& out, int16_t sample) {
  const uint16_t v = static_cast<uint16_t>(sample);
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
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

int encodeMovie(const EncodeSettings& s, const std::vector<uint16_t>& pictures, const PcmAudio* audio,
                MovieSpec& spec, std::vector<MovieFrameData>& frames, EncodeReport& report,
                const EncodeProgress& progress) {
  report = EncodeReport{};
  const uint64_t pixels = static_cast<uint64_t>(s.width) * s.height;
  if (pixels == 0 || pixels > 0x40000000ull || pictures.size() % pixels != 0) {
    setLastError(pixels == 0 ? "picture size must not be 0" : "input is not a whole number of pictures");
    return 0;
  }
  const uint64_t frameCount = pictures.size() / pixels;
  if (!checkSettings(s, frameCount)) return 0;
  const uint32_t count = static_cast<uint32_t>(frameCount);
  const bool haveSound = audio != nullptr && audio->channels != 0;
  const bool packed = haveSound && s.container == LUB && s.packedAudio;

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
  std::vector<uint64_t> audioStart(count + 1, 0);
  if (haveSound) {
    const uint32_t channels = audio->channels;
    if (s.container == QEM) {
      if (audio->rate < 8000 || audio->rate > 48000) {
        setLastErrorf("sound rate %u Hz cannot be played (8000 to 48000 Hz)", audio->rate);
        return 0;
      }
      spec.sampleCode = 2;
      spec.channels = channels;
      spec.rate = audio->rate;
      const uint64_t perPeriod = static_cast<uint64_t>(audio->rate) * s.framePeriod;
      for (uint32_t k = 0; k <= count; ++k) audioStart[k] = k * perPeriod / s.timeBase;
    } else {
      spec.soundType = soundTypeFor(audio->rate, channels);
      if (spec.soundType == 0) {
        setLastErrorf("sound of %u Hz with %u channels cannot be stored in a %s movie "
                      "(32000, 44100 or 48000 Hz, mono or stereo)",
                      audio->rate, channels, s.container == GOR ? "GOR" : "LUB");
        return 0;
      }
      spec.packedAudio = packed;
      const double exact = static_cast<double>(audio->rate) * s.framePeriod / s.timeBase;
      uint64_t perFrame = packed ? 2 * static_cast<uint64_t>(std::llround(exact / 2)) : std::llround(exact);
      if (perFrame == 0) perFrame = packed ? 2 : 1;
      for (uint32_t k = 0; k <= count; ++k) audioStart[k] = k * perFrame;
    }
    uint64_t largest = 0;
    for (uint32_t k = 0; k < count; ++k) largest = std::max(largest, audioStart[k + 1] - audioStart[k]);
    report.samplesPerFrame = static_cast<uint32_t>(largest);
    spec.audioChunkBytes = static_cast<uint32_t>(packed ? largest * channels / 2 : largest * channels * 2);
    const uint64_t inputFrames = audio->frames();
    const uint64_t movieFrames = audioStart[count];
    report.paddedAudioFrames = movieFrames > inputFrames ? movieFrames - inputFrames : 0;
    report.droppedAudioFrames = inputFrames > movieFrames ? inputFrames - movieFrames : 0;
  }

  // The file must stay within the 32-bit offsets and sizes of its headers.
  const uint64_t rawBytes = pixels * 2;
  const uint64_t bound = 256 + 31000 + rawBytes + static_cast<uint64_t>(count) * (8 + rawBytes + 8 + spec.audioChunkBytes);
  if (bound > kMaxFileBytes) {
    setLastError("the movie would be larger than 4 GiB");
    return 0;
  }

  // Pictures as stored pixels; LUB pictures as the codec can hold them.
  std::vector<std::vector<uint16_t>> stored(count);
  for (uint32_t k = 0; k < count; ++k) {
    stored[k] = storedPicture(pictures.data() + k * pixels, static_cast<uint32_t>(pixels));
  }
  spec.preview = stored[s.previewFrame];  // raw: green keeps all six bits, also in LUB
  if (s.container == LUB) {
    for (std::vector<uint16_t>& picture : stored) picture = lubPicture(picture);
  }

  frames.assign(count, MovieFrameData{});
  for (uint32_t k = 0; k < count; ++k) {
    // The first frame of a pass names no previous picture: before it the frame buffers
    // hold zeros, the preview or the end of the pass before, depending on the player.
    const uint16_t* previous = k == 0 ? nullptr : stored[k - 1].data();
    if (s.container == LUB) {
      frames[k].video = encodeLubFrame(stored[k].data(), previous, s.width, s.height);
    } else if (s.compressed) {
      frames[k].video = encodeQemFrame(stored[k].data(), previous, s.width, s.height);
    } else {
      frames[k].video = rawPictureChunk(stored[k]);
    }
    report.videoBytes += frames[k].video.size();
    if (progress) progress(k + 1, count);
  }

  if (!haveSound) return 1;
  const uint32_t channels = audio->channels;
  const uint64_t inputFrames = audio->frames();
  auto sampleAt = [&](uint64_t frame, uint32_t c) -> int16_t {
    return frame < inputFrames ? audio->samples[frame * channels + c] : 0;
  };
  if (!packed) {
    for (uint32_t k = 0; k < count; ++k) {
      std::vector<uint8_t>& chunk = frames[k].audio;
      chunk.reserve(spec.audioChunkBytes);
      for (uint64_t f = audioStart[k]; f < audioStart[k + 1]; ++f) {
        for (uint32_t c = 0; c < channels; ++c) appendSampleBigEndian(chunk, sampleAt(f, c));
      }
      frames[k].audioSize = static_cast<int64_t>(chunk.size());
    }
    return 1;
  }
  // Packed sound: the whole stream is coded in one pass, as the player decodes it with
  // one state from the first frame on, and then cut into the frames' chunks.
  const uint64_t movieFrames = audioStart[count];
  std::vector<int16_t> stream(movieFrames * channels);
  for (uint64_t f = 0; f < movieFrames; ++f) {
    for (uint32_t c = 0; c < channels; ++c) stream[f * channels + c] = sampleAt(f, c);
  }
  AdpcmEncoder encoder;
  encoder.lookahead = s.adpcmLookahead;
  const std::vector<uint8_t> coded = encodeAdpcm4(encoder, stream.data(), movieFrames, static_cast<int>(channels));
  const size_t chunkBytes = spec.audioChunkBytes;
  for (uint32_t k = 0; k < count; ++k) {
    frames[k].audio.assign(coded.begin() + k * chunkBytes, coded.begin() + (k + 1) * chunkBytes);
  }
  // Measure the coding noise against the input with the decoder's own arithmetic.
  AdpcmCoderState state[2];
  double signal = 0, noise = 0;
  const uint64_t measured = std::min(inputFrames, movieFrames);
  for (uint64_t i = 0; i + 1 < movieFrames; i += 2) {
    for (uint32_t c = 0; c < channels; ++c) {
      const uint8_t byte = coded[(i / 2) * channels + c];
      for (int half = 0; half < 2; ++half) {
        const int16_t out = adpcmDecodeStep(state[c], half == 0 ? byte >> 4 : byte & 15);
        const uint64_t f = i + half;
        if (f < measured) {
          const double x = stream[f * channels + c];
          signal += x * x;
          noise += (out - x) * (out - x);
        }
      }
    }
  }
  report.adpcmSnrDb = noise > 0 ? 10 * std::log10(signal / noise) : signal > 0 ? 200.0 : 0.0;
  return 1;
}

}  // namespace korvel

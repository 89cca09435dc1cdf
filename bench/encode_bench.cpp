// Encoding speed: frames per second of each frame encoder and samples per second of the
// ADPCM encoder; beside them the compressed size against raw (ffmpeg's testsrc when
// ffmpeg is installed, else the support library's test pattern) and the ADPCM encoder's
// signal to noise ratio on music and on speech-like sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/encode_lub.h"
#include "authoring/encode_picture.h"
#include "authoring/encode_qem.h"
#include "authoring/adpcm_encoder.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace {

using namespace korvel;

// 120 frames are the 2 s at 60 frames a second that the ffmpeg command below asks for.
constexpr uint32_t kWidth = 128, kHeight = 120, kFrames = 120;

// Stored pictures of 2 s of testsrc (or the test pattern), LUB forms beside them.
struct Material {
  std::vector<std::vector<uint16_t>> stored, lub;
  const char* source = "test pattern";
};

// The pictures are made once, on the first call, and shared by all frame benchmarks. Callers fetch
// them before their timed loop, so neither ffmpeg nor the conversion is measured.
const Material& material() {
  static const Material m = [] {
    Material out;
    const std::string path = test::testFilePath("bench_testsrc.rgb565");
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=128x120:rate=60 -t 2 "
                                "-pix_fmt rgb565le -f rawvideo " + path + " >/dev/null 2>&1";
    std::vector<uint16_t> rgb;
    // rgb stays empty when ffmpeg is absent or fails or the file cannot be opened, and an empty
    // rgb selects the test pattern below.
    if (std::system(command.c_str()) == 0) {
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        rgb.resize(size_t{kWidth} * kHeight * kFrames);
        // A short file is dropped whole, so the material never mixes ffmpeg frames with test
        // pattern frames.
        if (std::fread(rgb.data(), 2, rgb.size(), f) != rgb.size()) rgb.clear();
        std::fclose(f);
      }
    }
    for (uint32_t k = 0; k < kFrames; ++k) {
      std::vector<uint16_t> p = rgb.empty() ? test::testPattern(kWidth, kHeight, k)
                                            : storedPicture(rgb.data() + size_t{k} * kWidth * kHeight, kWidth * kHeight);
      // Has to come before the move on the next line, which leaves p without its pixels.
      out.lub.push_back(lubPicture(p));
      out.stored.push_back(std::move(p));
    }
    if (!rgb.empty()) out.source = "ffmpeg testsrc";
    return out;
  }();
  return m;
}

using Encoder = std::vector<uint8_t> (*)(const uint16_t*, const uint16_t*, uint32_t, uint32_t);

// Runs one encoder over the whole sequence per iteration. Frame 0 gets a null previous picture;
// later frames are coded against the prepared picture before them, not against a decoded result.
void encodeMovieFrames(benchmark::State& state, Encoder encode, bool lub) {
  const Material& m = material();
  const auto& pictures = lub ? m.lub : m.stored;
  uint64_t bytes = 0, frames = 0;
  for (auto _ : state) {
    // Restarted on each pass so that the size describes one sequence, while frames keeps adding up
    // for the rate.
    bytes = 0;
    for (uint32_t k = 0; k < kFrames; ++k) {
      const std::vector<uint8_t> chunk = encode(pictures[k].data(), k == 0 ? nullptr : pictures[k - 1].data(), kWidth, kHeight);
      bytes += chunk.size();
      benchmark::DoNotOptimize(chunk.data());
    }
    frames += kFrames;
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  // Raw is 2 bytes a pixel, 3,686,400 bytes for the sequence, so chunks totalling 921,600 bytes
  // show as 25.
  state.counters["percent_of_raw"] = 100.0 * bytes / (2.0 * kWidth * kHeight * kFrames);
  state.SetLabel(m.source);
}

void BM_EncodeNibble(benchmark::State& s) { encodeMovieFrames(s, encodeNibbleFrame, false); }
void BM_EncodeRun(benchmark::State& s) { encodeMovieFrames(s, encodeRunFrame, false); }
void BM_EncodeQemSmaller(benchmark::State& s) { encodeMovieFrames(s, encodeQemFrame, false); }
void BM_EncodeLub(benchmark::State& s) { encodeMovieFrames(s, encodeLubFrame, true); }
BENCHMARK(BM_EncodeNibble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeQemSmaller)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLub)->Unit(benchmark::kMillisecond);

// 2 s of stereo at 44100 Hz: decaying notes of a chord progression over a bass line.
std::vector<int16_t> music() {
  const double rate = 44100;
  std::vector<int16_t> out(88200 * 2);
  const double notes[4][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
  for (size_t i = 0; i < 88200; ++i) {
    const double t = i / rate, beat = std::fmod(t, 0.5);
    // Each chord lasts half a second: t = 1.25 gives index 2, the third chord.
    const auto& chord = notes[static_cast<int>(t / 0.5) % 4];
    double l = 0, r = 0;
    for (int n = 0; n < 3; ++n) {
      const double v = std::sin(2 * M_PI * chord[n] * t) + 0.3 * std::sin(4 * M_PI * chord[n] * t);
      // The third note is softer on the left and the first softer on the right, so the two
      // channels differ.
      l += v * (n == 2 ? 0.6 : 1.0);
      r += v * (n == 0 ? 0.6 : 1.0);
    }
    // The envelope starts again at 1 on every beat, while the bass sounds steadily an octave below
    // the chord's first note.
    const double envelope = std::exp(-4 * beat), bass = 0.8 * std::sin(2 * M_PI * chord[0] / 2 * t);
    // The sum stays under 2.6 * 1.3 + 0.8 = 4.18, so the peak is below 20900 and fits 16 bits.
    out[2 * i] = static_cast<int16_t>(5000 * (l * envelope + bass));
    out[2 * i + 1] = static_cast<int16_t>(5000 * (r * envelope + bass));
  }
  return out;
}

// 2 s of mono at 44100 Hz, speech-like: voiced syllables (a gliding pitch with three
// formant bands) separated by noisy consonants and short pauses.
std::vector<int16_t> speech() {
  const double rate = 44100;
  std::vector<int16_t> out(88200);
  uint32_t noise = 12345;
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / rate, syllable = std::fmod(t, 0.25);
    const double pitch = 110 + 40 * std::sin(2 * M_PI * 1.3 * t);
    // The phase is accumulated rather than computed as pitch times t, so the wave stays continuous
    // while the pitch glides.
    phase += 2 * M_PI * pitch / rate;
    double v = 0;
    // Each quarter second holds 0.17 s of voice, noise up to 0.21 s, then silence because v stays
    // 0.
    if (syllable < 0.17) {
      for (int h = 1; h < 40; ++h) {
        const double f = h * pitch;
        const double formants = std::exp(-std::pow((f - 700) / 150, 2)) + 0.6 * std::exp(-std::pow((f - 1200) / 200, 2)) +
                                0.3 * std::exp(-std::pow((f - 2600) / 300, 2));
        v += formants * std::sin(h * phase) / std::sqrt(h);
      }
      // Half a sine wave brings the syllable in from zero and back to zero, avoiding clicks at its
      // edges.
      v *= std::sin(M_PI * syllable / 0.17);
    } else if (syllable < 0.21) {
      // A fixed seed and wrapping unsigned arithmetic give the same noise on every run; its upper
      // 16 bits map to the range from -1 to just under 1.
      noise = noise * 1664525u + 1013904223u;
      v = 0.25 * ((noise >> 16) / 32768.0 - 1);
    }
    out[i] = static_cast<int16_t>(9000 * v);
  }
  return out;
}

// Decodes the bytes again and compares them with the input, one decoder state per channel. An odd
// last frame is left out, because a byte holds two successive samples of one channel.
double snr(const std::vector<int16_t>& input, const std::vector<uint8_t>& bytes, int channels) {
  AdpcmCoderState state[2];
  double signal = 0, error = 0;
  const size_t frames = input.size() / channels;
  for (size_t i = 0; i + 1 < frames; i += 2) {
    for (int c = 0; c < channels; ++c) {
      // Channels alternate byte by byte. In stereo, frame 6 and channel 1 read byte 6 / 2 * 2 + 1
      // = 7, whose high nibble is frame 6 and low nibble frame 7.
      const uint8_t b = bytes[i / 2 * channels + c];
      for (int half = 0; half < 2; ++half) {
        const double x = input[(i + half) * channels + c];
        const double y = adpcmDecodeStep(state[c], half == 0 ? b >> 4 : b & 15);
        signal += x * x;
        error += (y - x) * (y - x);
      }
    }
  }
  // A ratio of powers: an error with a hundredth of the signal's power gives 20 dB.
  return 10 * std::log10(signal / error);
}

void encodeSound(benchmark::State& state, const std::vector<int16_t>& input, int channels) {
  const int lookahead = static_cast<int>(state.range(0));
  std::vector<uint8_t> bytes;
  uint64_t samples = 0;
  for (auto _ : state) {
    // A new encoder each time, so no state carries over from the last pass and the bytes suit the
    // fresh decoder states in snr.
    AdpcmEncoder encoder;
    encoder.lookahead = lookahead;
    bytes = encodeAdpcm4(encoder, input.data(), input.size() / channels, channels);
    samples += input.size();
  }
  state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
  // Measured after the loop on the bytes of the last pass, so the decoding is not timed.
  state.counters["snr_db"] = snr(input, bytes, channels);
}

void BM_AdpcmMusic(benchmark::State& s) {
  static const std::vector<int16_t> input = music();
  encodeSound(s, input, 2);
}
void BM_AdpcmSpeech(benchmark::State& s) {
  static const std::vector<int16_t> input = speech();
  encodeSound(s, input, 1);
}
// The argument is the encoder's lookahead, which lets speed and signal to noise ratio be compared
// across its settings.
BENCHMARK(BM_AdpcmMusic)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdpcmSpeech)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

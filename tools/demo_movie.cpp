#include "tools/demo_movie.h"

#include <algorithm>
#include <cmath>

#include "authoring/encode_picture.h"
#include "authoring/encode_movie.h"

namespace korvel::tool {

namespace {

constexpr int kW = 128;
constexpr int kH = 120;
constexpr uint32_t kFps = 60;
constexpr uint32_t kBounceFrames = 60;  // one bounce a second
constexpr double kPi = 3.14159265358979323846;

// Height of the ball's centre above the floor line, 0 at a bounce, 0..1 of the range.
double ballLift(uint32_t frame) {
  const double t = static_cast<double>(frame % kBounceFrames) / kBounceFrames;  // 0..1
  return 4.0 * t * (1.0 - t);
}

// Horizontal position of the ball, 0..1, sweeping back and forth every 4 s.
double ballSweep(uint32_t frame) {
  const double t = static_cast<double>(frame % (4 * kFps)) / (4 * kFps);
  return t < 0.5 ? 2 * t : 2 - 2 * t;
}

// 3 x 5 digits, one row per 3 bits.
const uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void fillRect(std::vector<uint16_t>& p, int x0, int y0, int x1, int y1, uint16_t c) {
  for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) p[y * kW + x] = c;
}

void drawNumber(std::vector<uint16_t>& p, uint32_t value, int x, int y, uint16_t c) {
  char text[8];
  int n = std::snprintf(text, sizeof text, "%04u", value % 10000);
  for (int i = 0; i < n; ++i) {
    const uint8_t* glyph = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph[row] & (4 >> col)) fillRect(p, x + i * 8 + col * 2, y + row * 2, x + i * 8 + col * 2 + 2, y + row * 2 + 2, c);
  }
}

}  // namespace

bool demoBounceFrame(uint32_t frame) { return frame % kBounceFrames == 0; }

std::vector<uint16_t> demoPicture(uint32_t frame) {
  std::vector<uint16_t> p(kW * kH);
  const double phase = frame * 2 * kPi / (8.0 * kFps);
  for (int y = 0; y < kH; ++y) {
    const uint32_t r = static_cast<uint32_t>(6 + 5 * (1 + std::sin(phase)) * y / kH);
    const uint32_t g = static_cast<uint32_t>(8 + 10 * (1 + std::cos(phase)) * (kH - y) / kH);
    const uint32_t b = static_cast<uint32_t>(10 + 10.0 * y / kH);
    fillRect(p, 0, y, kW, y + 1, storedPixel(std::min(r, 31u), std::min(g, 63u), std::min(b, 31u)));
  }
  // Floor, and a white border on bounce frames.
  fillRect(p, 0, 108, kW, 110, storedPixel(31, 63, 31));
  if (demoBounceFrame(frame)) {
    const uint16_t white = storedPixel(31, 63, 31);
    fillRect(p, 0, 0, kW, 3, white);
    fillRect(p, 0, kH - 3, kW, kH, white);
    fillRect(p, 0, 0, 3, kH, white);
    fillRect(p, kW - 3, 0, kW, kH, white);
  }
  // The ball: red, its height follows the pitch of the tone, its side the stereo pan.
  // The movie is shown 5/4 as wide as stored, so the stored ball is 4/5 as wide.
  const int cx = 12 + static_cast<int>(ballSweep(frame) * (kW - 24));
  const int cy = 98 - static_cast<int>(ballLift(frame) * 70);
  for (int y = -10; y <= 10; ++y)
    for (int x = -10; x <= 10; ++x)
      if (25 * x * x / 16 + y * y <= 100 && cy + y >= 0 && cy + y < kH && cx + x >= 0 && cx + x < kW)
        p[(cy + y) * kW + cx + x] = storedPixel(31, 16 + (x + y + 20), 4);
  // A bar that turns like a clock hand, one turn in 2 s.
  const double angle = frame * 2 * kPi / (2.0 * kFps);
  for (int r = 0; r < 14; ++r) {
    const int x = 112 + static_cast<int>(r * std::cos(angle));
    const int y = 22 + static_cast<int>(r * std::sin(angle));
    fillRect(p, x - 1, y - 1, x + 1, y + 1, storedPixel(0, 63, 31));
  }
  drawNumber(p, frame, 4, 4, storedPixel(31, 63, 0));
  return p;
}

std::vector<int16_t> demoSound(uint32_t frame, uint32_t rate) {
  const uint32_t perFrame = rate / kFps;
  std::vector<int16_t> out(perFrame * 2);
  for (uint32_t i = 0; i < perFrame; ++i) {
    // Sample time measured from the movie's start, so the tone is continuous.
    const uint64_t n = static_cast<uint64_t>(frame) * perFrame + i;
    const double t = static_cast<double>(n) / rate;
    const uint32_t fr = static_cast<uint32_t>(t * kFps);
    // The pitch follows the ball: 220 Hz on the floor, 660 Hz at the top of a bounce.
    // The phase is the pitch's integral, so the tone stays continuous across frames.
    const double u = std::fmod(t, 1.0);
    const double cycles = 220.0 * t + 440.0 * (std::floor(t) * (2.0 / 3.0) + 4.0 * (u * u / 2 - u * u * u / 3));
    double v = 0.25 * std::sin(2 * kPi * cycles);
    // A click of 40 ms at every bounce.
    const double sinceBounce = std::fmod(t, 1.0);
    if (sinceBounce < 0.04) v += 0.5 * std::sin(2 * kPi * 1500.0 * sinceBounce) * (1 - sinceBounce / 0.04);
    const double pan = ballSweep(fr);
    out[i * 2] = static_cast<int16_t>(std::lround(32767 * v * (1.0 - 0.7 * pan)));
    out[i * 2 + 1] = static_cast<int16_t>(std::lround(32767 * v * (0.3 + 0.7 * pan)));
  }
  return out;
}

void buildDemoGor(const DemoOptions& options, MovieSpec& spec, std::vector<MovieFrameData>& frames) {
  spec = MovieSpec{};
  spec.container = GOR;
  spec.framePeriod = 1;
  spec.soundType = options.rate == 44100 ? 513 : options.rate == 32000 ? 512 : 514;
  const uint32_t rate = options.rate == 44100 || options.rate == 32000 ? options.rate : 48000;
  spec.audioChunkBytes = rate / kFps * 4;
  spec.textLine = "KORVEL demo movie";
  spec.preview = demoPicture(0);
  const uint32_t count = options.seconds * kFps;
  frames.clear();
  frames.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    MovieFrameData f;
    f.video = rawPictureChunk(demoPicture(k));
    for (int16_t s : demoSound(k, rate)) {
      f.audio.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
      f.audio.push_back(static_cast<uint8_t>(s & 0xFF));
    }
    frames.push_back(std::move(f));
  }
}

int buildDemoMovie(const DemoOptions& options, ContainerKind container, bool compressed, MovieSpec& spec,
                   std::vector<MovieFrameData>& frames) {
  const uint32_t rate = options.rate == 44100 || options.rate == 32000 ? options.rate : 48000;
  const uint32_t count = options.seconds * kFps;
  std::vector<uint16_t> pictures;
  pictures.reserve(size_t{count} * 128 * 120);
  PcmAudio sound;
  sound.channels = 2;
  sound.rate = rate;
  for (uint32_t k = 0; k < count; ++k) {
    for (uint16_t p : demoPicture(k)) pictures.push_back(rgb565FromStored(p));
    const std::vector<int16_t> s = demoSound(k, rate);
    sound.samples.insert(sound.samples.end(), s.begin(), s.end());
  }
  EncodeSettings settings;
  settings.container = container;
  settings.compressed = compressed;
  settings.textLine = "KORVEL demo movie";
  EncodeReport report;
  return encodeMovie(settings, pictures, &sound, spec, frames, report);
}

}  // namespace korvel::tool

// Writes the fuzzers' seed corpora: small movies of every container, picture coding and
// sound format made by the movie encoder, configuration files, command lines and WAV
// files. Run by hand after a format change (scripts/fuzz.sh --seeds); the corpora are
// kept in the tree under fuzz/corpus/TARGET/.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/encode_movie.h"
#include "authoring/movie_writer.h"
#include "base/last_error.h"
#include "settings/config_file.h"
#include "tools/atomic_output.h"

namespace {

using namespace korvel;

// Set by main before the first put, which builds every path from it.
std::string outDir;

// Writes one seed as outDir/target/name. A failed write ends the program with status 1; the seeds
// written before it stay.
void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path dir = std::filesystem::path(outDir) / target;
  std::filesystem::create_directories(dir);
  if (!tool::writeFileAtomically((dir / name).string(), bytes)) std::exit(1);
}

// Returns count pictures back to back, row by row: a gradient with a white 6 x 6 square that moves
// two pixels right per picture. In picture k = 2 it covers x 4 to 9 and y 2 to 7.
std::vector<uint16_t> pictures(uint32_t width, uint32_t height, uint32_t count) {
  std::vector<uint16_t> out;
  for (uint32_t k = 0; k < count; ++k) {
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const bool square = x >= k * 2 && x < k * 2 + 6 && y >= 2 && y < 8;
        // Red grows with x, green with y, and blue is the picture number, wrapping at 32. Dividing
        // by the full width keeps red inside its five bits: x = 23 of 24 gives 713 / 24 = 29.
        out.push_back(square ? 0xFFFF : static_cast<uint16_t>(((x * 31 / width) << 11) | ((y * 63 / height) << 5) | (k & 31)));
      }
    }
  }
  return out;
}

// Samples are interleaved by channel, and a part of a frame at the end is dropped: 11025 Hz for
// 0.25 s gives 2756 frames.
PcmAudio tone(uint32_t rate, uint32_t channels, double seconds) {
  PcmAudio audio;
  audio.rate = rate;
  audio.channels = channels;
  const auto frames = static_cast<size_t>(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      // The step is 0.05 radians a frame for the first channel and 0.08 for the second, so the two
      // sides of a stereo tone differ. The peak of 8000 fits a 16-bit sample.
      audio.samples.push_back(static_cast<int16_t>(8000 * std::sin(i * (0.05 + 0.03 * c))));
    }
  }
  return audio;
}

// encodeMovie fills spec and data from the generated pictures, and buildMovie turns those two into
// the bytes of a movie file. A null audio makes a silent movie; a failed encoding ends the program
// with status 1.
std::vector<uint8_t> movie(ContainerKind container, bool compressed, const PcmAudio* audio, bool packed,
                           uint32_t width, uint32_t height, uint32_t frames) {
  EncodeSettings settings;
  settings.container = container;
  settings.compressed = compressed;
  settings.width = width;
  settings.height = height;
  settings.packedAudio = packed;
  if (container == QEM) settings.framePeriod = 6;  // 10 frames a second: small sound chunks
  MovieSpec spec;
  std::vector<MovieFrameData> data;
  EncodeReport report;
  if (encodeMovie(settings, pictures(width, height, frames), audio, spec, data, report) != 1) {
    std::fprintf(stderr, "make_seeds: cannot encode a movie: %s\n", lastError());
    std::exit(1);
  }
  return buildMovie(spec, data);
}

// WAV fields are little-endian, so the low byte goes first; bits above the sixteenth are dropped.
void putU16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void putU32(std::vector<uint8_t>& v, uint32_t x) {
  putU16(v, x & 0xFFFF);
  putU16(v, x >> 16);
}
// Copies exactly four characters, without a closing zero, so tag must hold at least four.
void putTag(std::vector<uint8_t>& v, const char* tag) { v.insert(v.end(), tag, tag + 4); }

// A WAV file; extensible: the WAVE_FORMAT_EXTENSIBLE header with the PCM sub-format.
std::vector<uint8_t> wav(const PcmAudio& audio, bool extensible) {
  // The format fields are collected apart because their size, 16 bytes or 40 when extensible, has
  // to be written ahead of them.
  std::vector<uint8_t> fmt;
  putU16(fmt, extensible ? 0xFFFE : 1);
  putU16(fmt, audio.channels);
  putU32(fmt, audio.rate);
  // Bytes per second, then bytes per sample frame: 22050 Hz stereo gives 88200 and 4.
  putU32(fmt, audio.rate * audio.channels * 2);
  putU16(fmt, audio.channels * 2);
  putU16(fmt, 16);
  if (extensible) {
    // Size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16 of
    // sub-format.
    putU16(fmt, 22);
    putU16(fmt, 16);
    // Speaker mask: front centre for one channel, front left and right for two.
    putU32(fmt, audio.channels == 1 ? 4 : 3);
    const uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), pcmGuid, pcmGuid + 16);
  }
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
  putTag(out, "RIFF");
  putU32(out, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + 12 + 8 + dataBytes));
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  putTag(out, "LIST");  // a chunk the reader skips
  putU32(out, 4);
  putTag(out, "INFO");
  putTag(out, "data");
  putU32(out, dataBytes);
  // Two bytes a sample keep the chunk's size even, so no padding byte has to follow.
  for (int16_t s : audio.samples) putU16(out, static_cast<uint16_t>(s));
  return out;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  outDir = argv[1];
  const PcmAudio stereo = tone(22050, 2, 0.25);  // QEM: any rate
  const PcmAudio mono = tone(11025, 1, 0.25);
  // 1600 frames, which is the sound of three pictures at 60 a second, the longest movie made from
  // it.
  const PcmAudio stereo32 = tone(32000, 2, 0.05);  // GOR and LUB: 60 frames a second
  const PcmAudio mono32 = tone(32000, 1, 0.05);
  struct Seed {
    const char* name;
    std::vector<uint8_t> bytes;
    bool sound;
  };
  const std::vector<Seed> movies = {
      {"qem-raw-silent", movie(QEM, false, nullptr, false, 24, 16, 3), false},
      {"qem-compressed-pcm-stereo", movie(QEM, true, &stereo, false, 24, 16, 3), true},
      {"qem-raw-pcm-mono", movie(QEM, false, &mono, false, 16, 8, 2), true},
      {"gor-raw-pcm-stereo", movie(GOR, false, &stereo32, false, 128, 120, 2), true},
      {"lub-adpcm-stereo", movie(LUB, true, &stereo32, true, 128, 120, 3), true},
      {"lub-adpcm-mono", movie(LUB, true, &mono32, true, 128, 120, 2), true},
      {"lub-pcm-stereo", movie(LUB, true, &stereo32, false, 128, 120, 2), true},
  };
  for (const Seed& m : movies) {
    put("movie_open", m.name, m.bytes);
    if (m.sound) put("sound_queue", m.name, m.bytes);
    // The decoder's first byte: layout, software scaling, zoom and wide setting; every
    // choice for the small QEM movies, one each for the larger GOR and LUB movies.
    const bool small = m.bytes.size() < 8192;
    // The single choice comes from the movie's index: index 4 gives 2 + 20 = 22, which the decoder
    // target reads as scaling on, zoom 1 + 5 % 3 = 3 and wide. Reordering the list therefore
    // changes the flags and the file names. m has to stay a reference into movies for the
    // subtraction to work.
    const std::vector<uint8_t> choices =
        small ? std::vector<uint8_t>{0x00, 0x03, 0x06, 0x1B} : std::vector<uint8_t>{uint8_t(0x02 + 5 * (&m - &movies[0]))};
    for (uint8_t flags : choices) {
      std::vector<uint8_t> withFlags{flags};
      withFlags.insert(withFlags.end(), m.bytes.begin(), m.bytes.end());
      // The flag byte is part of the name, in decimal (0x1B ends in -27), so one movie's variants
      // do not overwrite each other.
      put("decode_frames", std::string(m.name) + "-" + std::to_string(flags), withFlags);
    }
  }

  PlayerSettings defaults;
  std::string text;
  configFileText(defaults, "/home/user/movies/a movie.lub", text);
  put("config_file", "defaults", bytesOf(text));
  PlayerSettings changed;
  changed.screenWidth = 640;
  changed.screenHeight = 480;
  changed.scale = 2;
  changed.overlay = 1;
  changed.gridSide = 3;
  changed.cascade = 2;
  changed.runo = 1;
  changed.afterPlay = 2;
  configFileText(changed, "", text);
  put("config_file", "changed", bytesOf(text));

  // Holds no zero byte, so the target parses it whole as a text and again as one single argument.
  put("command_line", "text", bytesOf("-s640,480 -d3 -w -o -delay2 -16 movie.qem"));
  put("command_line", "no-config", bytesOf("-i -l -c -NTSC -nl -np -ns -drop -wait path/a.lub"));
  const std::string args[] = {"-I", "-s800,600", "-runo", "-d", "a movie with blanks.gor", "--present-log", "log.txt"};
  std::string joined;
  // The zero is appended as a counted string because a plain "\0" literal would add nothing. The
  // target splits at each zero, so the last one gives it an eighth, empty argument after these
  // seven.
  for (const std::string& a : args) joined += a + std::string(1, '\0');
  put("command_line", "arguments", bytesOf(joined));

  put("wav_reader", "stereo", wav(tone(22050, 2, 0.05), false));
  put("wav_reader", "mono-extensible", wav(tone(8000, 1, 0.05), true));
  return 0;
}

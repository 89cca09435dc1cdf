// The streaming encoder: a movie written into a file piece by piece is byte for byte
// the movie laid out whole from the same frames, whatever the number of threads, where
// the preview lies and how the packed sound is cut into frames; and the pictures and
// sound are asked for in order, each picture once.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "authoring/adpcm_encoder.h"
#include "authoring/encode_movie.h"
#include "base/last_error.h"
#include "encode_material.h"

namespace korvel {
namespace {

std::vector<uint8_t> fileBytes(std::FILE* f) {
  std::vector<uint8_t> bytes;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

PcmAudio tone(uint32_t rate, uint32_t channels, uint64_t frames) {
  PcmAudio a;
  a.rate = rate;
  a.channels = channels;
  for (uint64_t i = 0; i < frames * channels; ++i)
    a.samples.push_back(static_cast<int16_t>((i * 7919) % 20000 - 10000 + (i % 3) * 3000));
  return a;
}

struct StreamCase {
  const char* name;
  ContainerKind container;
  bool compressed;
  uint32_t width, height, frames, previewFrame;
  bool packed;
  int lookahead;
  unsigned threads;
  uint64_t soundFrames;  // 0: silent
};

TEST(EncodeStream, FileIsTheWholeLayoutOfTheSameFrames) {
  const StreamCase cases[] = {
      {"QEM compressed, sound longer than the pictures", QEM, true, 40, 30, 11, 7, false, 2, 3, 44100},
      {"QEM raw, one thread", QEM, false, 33, 7, 5, 0, false, 2, 1, 2000},
      {"QEM odd size, silent", QEM, true, 9, 7, 9, 8, false, 2, 2, 0},
      {"GOR with sound", GOR, false, 128, 120, 4, 3, false, 2, 4, 3000},
      {"LUB packed, lookahead 3 over frame ends", LUB, true, 128, 120, 6, 2, true, 3, 3, 1500},
      {"LUB packed, lookahead 1, one thread", LUB, true, 128, 120, 3, 1, true, 1, 1, 44100},
      {"LUB 16-bit sound", LUB, true, 128, 120, 5, 4, false, 2, 8, 4000},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    EncodeSettings s;
    s.container = c.container;
    s.compressed = c.compressed;
    s.width = c.width;
    s.height = c.height;
    s.previewFrame = c.previewFrame;
    s.packedAudio = c.packed;
    s.adpcmLookahead = c.lookahead;
    const std::vector<uint16_t> pictures = test::movingScene(c.width, c.height, c.frames);
    const PcmAudio sound = tone(44100, 2, c.soundFrames);
    const PcmAudio* audio = c.soundFrames > 0 ? &sound : nullptr;

    // Whole: every frame in memory, laid out at once.
    MovieSpec wholeSpec;
    std::vector<MovieFrameData> frames;
    EncodeReport wholeReport;
    ASSERT_EQ(encodeMovie(s, pictures, audio, wholeSpec, frames, wholeReport), 1) << lastError();
    const std::vector<uint8_t> whole = buildMovie(wholeSpec, frames);

    // Streamed into a file, pictures asked for one by one.
    const uint64_t pixels = uint64_t{c.width} * c.height;
    PictureInput input;
    input.count = c.frames;
    uint32_t expected = 0;
    input.read = [&](uint32_t k, uint16_t* out) {
      EXPECT_EQ(k, expected++);
      std::copy_n(pictures.data() + k * pixels, pixels, out);
      return true;
    };
    AudioInput soundInput;
    if (audio != nullptr) soundInput = audioInputOf(sound);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    MovieSpec spec;
    EncodeReport report;
    EncodeOptions options;
    options.threads = c.threads;
    ASSERT_EQ(encodeMovieFile(s, input, audio != nullptr ? &soundInput : nullptr, movieFileOutputOf(f), spec, report, {}, options), 1)
        << lastError();
    EXPECT_EQ(expected, c.frames);
    EXPECT_EQ(fileBytes(f), whole);
    std::fclose(f);
    EXPECT_EQ(report.adpcmSnrDb, wholeReport.adpcmSnrDb);

    // The packed sound as one stream coded whole: the frames' chunks cut from it.
    if (c.packed && audio != nullptr) {
      const uint64_t perFrame = wholeReport.samplesPerFrame, total = perFrame * c.frames;
      std::vector<int16_t> stream(total * 2, 0);
      for (uint64_t i = 0; i < std::min<uint64_t>(total, sound.frames()) * 2; ++i) stream[i] = sound.samples[i];
      AdpcmEncoder encoder;
      encoder.lookahead = c.lookahead;
      const std::vector<uint8_t> coded = encodeAdpcm4(encoder, stream.data(), total, 2);
      std::vector<uint8_t> joined;
      for (const MovieFrameData& frame : frames) joined.insert(joined.end(), frame.audio.begin(), frame.audio.end());
      EXPECT_EQ(joined, coded);
    }
  }
}

TEST(EncodeStream, AFailedReadStopsTheEncodingWithItsReason) {
  EncodeSettings s;
  s.container = QEM;
  s.width = 8;
  s.height = 8;
  PictureInput input;
  input.count = 5;
  input.read = [](uint32_t k, uint16_t* out) {
    std::fill_n(out, 64, uint16_t{0});
    return k < 3;
  };
  int framesOut = 0;
  FrameOutput output;
  output.begin = [](const MovieSpec&, uint32_t) { return true; };
  output.frame = [&](MovieFrameData&&) {
    ++framesOut;
    return true;
  };
  MovieSpec spec;
  EncodeReport report;
  clearLastError();
  EncodeOptions one;
  one.threads = 1;
  EXPECT_EQ(encodeMovieStream(s, input, nullptr, output, spec, report, {}, one), 0);
  ASSERT_NE(lastError(), nullptr);
  EXPECT_STREQ(lastError(), "cannot read input picture 3");
  EXPECT_EQ(framesOut, 3);
}

}  // namespace
}  // namespace korvel

// korvel-tool encode run as a process on ffmpeg-made material: every container and
// codec decodes back (with the player's readers and decoders) to exactly its input after
// the format's pixel conversion, PCM sound is stored exactly, and what cannot be stored
// is refused with a clear message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/last_error.h"
#include "codec/frame_export.h"
#include "encode_material.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "authoring/adpcm_encoder.h"
#include "sound/audio_export.h"
#include "authoring/wav_reader.h"
#include "support/test_files.h"

namespace korvel {
namespace {

// Runs the encoder as a shell command and judges it by its exit status, its error text and the
// movie it leaves. runTool hands back the status and both output streams; decodedPictures reopens
// the movie, reads its frame tables and exports its pixels; storedAudio then walks the same file,
// so it needs a Movie that decodedPictures has filled. The fixture makes one video and one WAV
// before the tests, which share them as input and do not change them.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison in the caller.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arguments go to the shell unquoted, so a case can put a pipe or a command substitution in
// them. The redirections come last and so bind to the last command of a pipeline. The next run
// overwrites both output files, which is why their text is copied into the result.
ToolRun runTool(const std::string& arguments) {
  const char* tool = std::getenv("KORVEL_TOOL");
  ToolRun run;
  if (tool == nullptr) {
    ADD_FAILURE() << "KORVEL_TOOL is not set";
    return run;
  }
  const std::string out = test::testFilePath("encode.out"), err = test::testFilePath("encode.err");
  const std::string command = std::string(tool) + " " + arguments + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  // -1 marks a run that did not end by exiting. No test expects it, so it fails whichever status
  // was asked for.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = fileText(out);
  run.err = fileText(err);
  return run;
}

// The decoded pictures of a movie file, as `korvel-tool frames` writes them.
std::vector<uint16_t> decodedPictures(const std::string& path, bool previewOnly, Movie& movie) {
  // An error left from an earlier movie could otherwise be printed as the reason for this one's
  // failure.
  clearLastError();
  EXPECT_EQ(openMovie(path.c_str(), movie), 1) << (lastError() ? lastError() : "");
  EXPECT_EQ(readFrameTables(movie), 1) << (lastError() ? lastError() : "");
  const std::string out = test::testFilePath("decoded.raw");
  FILE* f = std::fopen(out.c_str(), "wb");
  FrameExportOptions options;
  options.previewOnly = previewOnly;
  EXPECT_EQ(exportFrames(movie, options, f), 1);
  // Closing writes out what stdio still buffers; read before that, the file could lack its last
  // pixels.
  std::fclose(f);
  const std::string bytes = fileText(out);
  std::vector<uint16_t> pixels(bytes.size() / 2);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Pixels are stored low byte first: 0x92 0x34 is 0x3492. The cast to uint8_t matters where
    // char is signed, since 0x92 would widen to a negative number and turn the result into 0xFF92.
    pixels[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return pixels;
}

// Each frame's stored audio chunk (audioSizes bytes of it), read from the file.
std::vector<uint8_t> storedAudio(Movie& movie) {
  std::vector<uint8_t> out;
  FileHandle& file = movie.file;
  // An absolute seek, so the position the export left the file at does not matter.
  seekFileTo(file, movie.info.dataOffset);
  for (uint32_t k = 0; k < movie.info.frameCount; ++k) {
    seekFileBy(file, movie.tables.videoSizes[k]);
    // A fixed audioChunkBytes follows each picture, of which the first audioSizes[k] count.
    // Reading the full chunk leaves the position at the next picture, and copying just the counted
    // bytes keeps the padding out of the result.
    std::vector<uint8_t> chunk(movie.info.audioChunkBytes);
    EXPECT_EQ(readFile(file, chunk.data(), chunk.size()), static_cast<int64_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.begin() + movie.tables.audioSizes[k]);
  }
  return out;
}

class EncodeTool : public testing::Test {
 protected:
  // Runs once before the first test of the suite. Without ffmpeg it returns with ok still false,
  // and SetUp skips the test before it looks at ok.
  static void SetUpTestSuite() {
    if (!test::haveFfmpeg()) return;
    video = test::testFilePath("testsrc.rgb565");
    wav = test::testFilePath("music.wav");
    // 2 s of testsrc, and a chord with a beat as music, made the same way each time.
    ok = test::runFfmpeg("-f lavfi -i testsrc=size=128x120:rate=60 -t 2 -pix_fmt rgb565le -f rawvideo " + video) &&
         test::runFfmpeg("-bitexact -f lavfi -i \"aevalsrc=0.3*sin(2*PI*220*t)*(1+0.5*sin(2*PI*2*t))|"
                         "0.2*sin(2*PI*330*t)+0.1*sin(2*PI*1320*t):s=44100:d=2\" -map_metadata -1 -c:a pcm_s16le " +
                         wav);
  }
  void SetUp() override {
    if (!test::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // A fatal failure in SetUp keeps the test body from running on missing files.
    ASSERT_TRUE(ok) << "ffmpeg could not make the material";
  }
  static inline std::string video, wav;
  static inline bool ok = false;
};

// packed picks the sound check: 4-bit codes with sample code 3, or plain 16-bit samples with
// sample code 2. An exactBits of 0xFFDF clears bit 5, the lowest bit of green, so an input pixel
// 0xFFFF is then expected back as 0xFFDF.
struct ContainerCase {
  const char* name;
  const char* options;
  ContainerKind container;
  uint32_t codec;
  uint16_t exactBits;  // the bits of each 5-6-5 pixel the movie gives back
  bool packed;
};

TEST_F(EncodeTool, EveryContainerDecodesBackToItsInput) {
  const ContainerCase cases[] = {
      {"qem-raw", "--container qem --codec raw", QEM, 0, 0xFFFF, false},
      {"qem-compressed", "--container qem", QEM, 1, 0xFFFF, false},
      {"gor", "--container gor", GOR, 0, 0xFFFF, false},
      {"lub-adpcm", "--container lub", LUB, 16, 0xFFDF, true},
      {"lub-pcm", "--container lub --sound pcm", LUB, 16, 0xFFDF, false},
  };
  std::string bytes = fileText(video);
  std::vector<uint16_t> input(bytes.size() / 2);
  for (size_t i = 0; i < input.size(); ++i) {
    input[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  const size_t pixels = 128 * 120, frames = input.size() / pixels;
  ASSERT_EQ(frames, 120u);
  PcmAudio sound;
  std::string error;
  ASSERT_TRUE(readWav(wav, sound, error)) << error;
  // 2 s at 44100 Hz, counted per channel; samples holds twice as many values, the two channels in
  // turn.
  ASSERT_EQ(sound.frames(), 88200u);

  for (const ContainerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string movie = test::testFilePath(std::string(c.name) + ".mov");
    const ToolRun run = runTool(std::string("encode ") + c.options + " --preview-frame 7 --audio " + wav + " " + video + " " + movie);
    ASSERT_EQ(run.status, 0) << run.err;

    Movie m;
    const std::vector<uint16_t> decoded = decodedPictures(movie, false, m);
    EXPECT_EQ(m.info.container, c.container);
    EXPECT_EQ(m.info.codec, c.codec);
    EXPECT_EQ(m.pcm.sampleCode, c.packed ? 3u : 2u);
    EXPECT_EQ(m.pcm.rate, 44100u);
    ASSERT_EQ(decoded.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
      ASSERT_EQ(decoded[i], input[i] & c.exactBits) << "frame " << i / pixels << " pixel " << i % pixels;
    }

    // PCM sound: the input samples in order, high byte first, silence after their end.
    // Packed sound: decoded with the format's decoder from one reset state.
    const std::vector<uint8_t> audio = storedAudio(m);
    std::vector<uint8_t> stream;  // what the player writes into its sound stream
    ASSERT_EQ(movieStreamAudio(m, stream), 1);
    // A packed byte holds two 4-bit codes and each becomes a 16-bit sample, so 1 stored byte plays
    // as 4.
    ASSERT_EQ(stream.size(), audio.size() * (c.packed ? 4 : 1));
    if (!c.packed) {
      ASSERT_GE(audio.size(), sound.samples.size() * 2);
      for (size_t i = 0; i < audio.size() / 2; ++i) {
        // The file has the high byte first and the played stream the low byte first, so the two
        // lines that rebuild the sample shift opposite bytes.
        const int16_t s = static_cast<int16_t>((audio[2 * i] << 8) | audio[2 * i + 1]);
        ASSERT_EQ(s, i < sound.samples.size() ? sound.samples[i] : 0) << "sample " << i;
        ASSERT_EQ(static_cast<int16_t>(stream[2 * i] | (stream[2 * i + 1] << 8)), s) << "played sample " << i;
      }
    } else {
      // One state per channel, kept across frame boundaries. The comparison with the stream holds
      // because the player carries its state on in the same way.
      AdpcmCoderState state[2];
      double signal = 0, noise = 0;
      for (size_t b = 0; b + 1 < audio.size(); b += 2) {
        for (int c2 = 0; c2 < 2; ++c2) {
          for (int half = 0; half < 2; ++half) {
            // A pair has one byte per channel, with the earlier sample in the high nibble. Bytes 4
            // and 5 hold frames 4 and 5 of the two channels, so the byte index b doubles as the
            // frame number.
            const size_t frame = b + half;  // two frames per byte pair
            const int16_t out = adpcmDecodeStep(state[c2], half == 0 ? audio[b + c2] >> 4 : audio[b + c2] & 15);
            // The encoder's model of the decoder is the player's decoder.
            const size_t at = (frame * 2 + c2) * 2;
            // at is a byte offset: frame 5 of channel 1 begins at (5 * 2 + 1) * 2 = 22.
            ASSERT_EQ(static_cast<int16_t>(stream[at] | (stream[at + 1] << 8)), out) << "played sample " << frame;
            // The stored sound may run on past the input's end, where there is no sample to
            // measure the error against.
            if (frame < sound.frames()) {
              const double x = sound.samples[frame * 2 + c2];
              signal += x * x;
              noise += (out - x) * (out - x);
            }
          }
        }
      }
      // 30 dB means that the signal's energy is more than 1000 times that of the error.
      EXPECT_GT(10 * std::log10(signal / noise), 30.0);
    }
    releaseMovie(m);

    Movie p;
    const std::vector<uint16_t> preview = decodedPictures(movie, true, p);
    releaseMovie(p);
    ASSERT_EQ(preview.size(), pixels);
    // Compared without exactBits: the preview keeps its 16 bits even in a LUB movie, whose frames
    // lose one bit of green.
    for (size_t i = 0; i < pixels; ++i) ASSERT_EQ(preview[i], input[7 * pixels + i]) << "preview pixel " << i;
  }
}

// A movie written to standard output through a pipe (which cannot seek) is the movie
// written to a file, with no summary line in it.
TEST_F(EncodeTool, StandardOutputGetsTheSameMovieAsAFile) {
  for (const char* container : {"qem", "lub"}) {
    SCOPED_TRACE(container);
    const std::string file = test::testFilePath(std::string("to-file.") + container);
    const std::string options = std::string("encode --container ") + container + " --audio " + wav + " " + video;
    ASSERT_EQ(runTool(options + " " + file).status, 0);
    // runTool's redirections apply to cat here, and the status is cat's too. It is the byte
    // comparison below that shows what the tool wrote into the pipe.
    const ToolRun run = runTool(options + " - 2>/dev/null | cat");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, fileText(file));
  }
}

TEST_F(EncodeTool, RefusesWhatTheContainerCannotStore) {
  const std::string odd = test::testFilePath("22050.wav"), small = test::testFilePath("small.rgb565"),
                    cut = test::testFilePath("cut.rgb565");
  ASSERT_TRUE(test::runFfmpeg("-bitexact -f lavfi -i sine=sample_rate=22050:duration=1 -map_metadata -1 -c:a pcm_s16le " + odd));
  ASSERT_TRUE(test::runFfmpeg("-f lavfi -i testsrc=size=64x48:rate=60 -frames:v 2 -pix_fmt rgb565le -f rawvideo " + small));
  {
    std::ofstream f(cut, std::ios::binary);
    // One whole picture of 30720 bytes and 3 bytes more. The enclosing block closes the file, so
    // it is complete before the tool reads it.
    f << std::string(128 * 120 * 2 + 3, '\0');
  }
  struct Case {
    const char* name;
    std::string arguments;
    // 1 for a request that is understood but cannot be carried out, 2 for a command line that is
    // answered with the usage text.
    int status;
    const char* message;  // in the last line of standard error
  };
  const std::string out = test::testFilePath("refused.mov");
  // The line feed case relies on the shell: printf turns the backslash sequence into a real line
  // feed before the tool sees the argument. Preview frame 500 lies past the 120 pictures of the
  // shared video.
  const Case cases[] = {
      {"rate of no sound type", "--container gor --audio " + odd + " " + video + " " + out, 1,
       "sound of 22050 Hz with 1 channels cannot be stored in a GOR movie"},
      {"LUB picture size", "--container lub --size 64x48 " + small + " " + out, 1, "GOR and LUB pictures are 128 x 120"},
      {"part of a picture", "--container qem " + cut + " " + out, 1, "not a whole number of 128 x 120 RGB565 pictures"},
      {"preview past the end", "--container qem --preview-frame 500 " + video + " " + out, 1, "preview frame 500"},
      {"compressed GOR", "--container gor --codec compressed " + video + " " + out, 1, "GOR movies hold raw pictures only"},
      {"GOR time base", "--container gor --time-base 50 " + video + " " + out, 1, "time base of 60"},
      {"line feed in the text", "--container gor --text \"$(printf 'a\\nb')\" " + video + " " + out, 1,
       "must not hold a line feed"},
      {"unknown option", "--colour " + video + " " + out, 2, "usage: korvel-tool encode"},
      {"no output", video, 2, "usage: korvel-tool encode"},
  };
  // A refused encoding leaves the file of that name as it was and no part of its own.
  {
    // Written before the loop and compared after each case, so a tool that emptied its output file
    // before checking the request would be caught.
    std::ofstream older(out, std::ios::binary);
    older << "older";
  }
  const std::filesystem::path folder = std::filesystem::path(out).parent_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = runTool("encode " + c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(fileText(out), "older");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find("refused.mov.part"), std::string::npos) << entry.path();
  }
}

TEST_F(EncodeTool, DemoInEveryContainerOpensAndDecodes) {
  struct Case {
    const char* options;
    ContainerKind container;
    uint32_t sampleCode;
  };
  for (const Case& c : {Case{"", LUB, 3}, Case{"--container qem", QEM, 2}, Case{"--container qem --codec raw", QEM, 2},
                        Case{"--container gor", GOR, 2}}) {
    SCOPED_TRACE(c.options);
    const std::string movie = test::testFilePath("demo.mov");
    const ToolRun run = runTool(std::string("demo --seconds 1 ") + c.options + " " + movie);
    ASSERT_EQ(run.status, 0) << run.err;
    Movie m;
    // One second of the demo is 60 pictures.
    EXPECT_EQ(decodedPictures(movie, false, m).size(), size_t{60} * 128 * 120);
    EXPECT_EQ(m.info.container, c.container);
    EXPECT_EQ(m.pcm.sampleCode, c.sampleCode);
    std::vector<uint8_t> stream;
    EXPECT_EQ(movieStreamAudio(m, stream), 1);
    // 48000 sample frames of 4 bytes, two channels of 16 bits. Packed sound gives the same size
    // because the stream is already decoded.
    EXPECT_EQ(stream.size(), size_t{48000} * 4);
    releaseMovie(m);
  }
}

TEST_F(EncodeTool, QemSoundFollowsTheExactFrameRate) {
  // 44100 Hz at 60 frames a second is 735 samples a frame; at 24 frames a second (time
  // base 24000, period 1001) the counts vary from frame to frame and sum exactly.
  const std::string movie = test::testFilePath("film.qem");
  const ToolRun run = runTool("encode --container qem --time-base 24000 --frame-period 1001 --audio " + wav + " " + video + " " + movie);
  ASSERT_EQ(run.status, 0) << run.err;
  Movie m;
  ASSERT_EQ(openMovie(movie.c_str(), m), 1);
  ASSERT_EQ(readFrameTables(m), 1);
  uint64_t total = 0;
  for (uint32_t k = 0; k < m.info.frameCount; ++k) {
    // 4 bytes make a sample frame. 44100 * 1001 / 24000 is 1839.3375, so a picture gets 1839 or
    // 1840 of them.
    const uint32_t samples = m.tables.audioSizes[k] / 4;
    EXPECT_TRUE(samples == 1839 || samples == 1840) << k << ": " << samples;
    total += samples;
  }
  // Widened to 64 bits first, since 120 * 44100 * 1001 does not fit in 32. The quotient is
  // 220720.5, cut to 220720: the rounding may cost a fraction of a sample over the whole movie,
  // not one in each frame.
  EXPECT_EQ(total, uint64_t{m.info.frameCount} * 44100 * 1001 / 24000);
  releaseMovie(m);
}

}  // namespace
}  // namespace korvel

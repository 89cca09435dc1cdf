// korvel-tool audio on movies made by the fixture writer: the WAVE file holds exactly
// what the player queues into its stream buffer, frame after frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "authoring/movie_writer.h"
#include "support/test_files.h"
#include "support/tool_run.h"
#include "platform/memory/sound_memory.h"
#include "sound/audio_queue.h"

namespace korvel {
namespace {

using test::ToolRun;

ToolRun runAudio(const std::string& arguments) { return test::runToolWords("audio " + arguments); }

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A linear congruential generator whose unsigned arithmetic wraps. The same seed gives the same
// bytes, so a seed for each frame makes swapped or repeated frames show up in the comparison.
std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

struct Format {
  uint32_t sampleCode, channels, rate;
};

class AudioTool : public ::testing::TestWithParam<Format> {};

// Compares two routes for the same frames: the tool reads them from a movie file and writes a WAVE
// file, while the test queues them straight into an in-memory stream buffer. No sample values are
// written down here, so a change to the shared decoding alters both sides; this test guards their
// agreement.
TEST_P(AudioTool, WritesWhatThePlayerQueues) {
  const Format f = GetParam();
  const uint32_t chunkBytes = 900;
  // Besides full chunks the list has an empty frame, one two bytes short (898), a half chunk (450)
  // and a size above the 900 bytes that are really present.
  const std::vector<int64_t> sizes = {900, 900, 0, 898, 2000, 450, 900};  // 2000: more than the chunk
  MovieSpec spec;
  spec.container = QEM;
  spec.width = 8;
  spec.height = 4;
  spec.sampleCode = f.sampleCode;
  spec.channels = f.channels;
  spec.rate = f.rate;
  spec.audioChunkBytes = chunkBytes;
  std::vector<MovieFrameData> frames;
  for (size_t k = 0; k < sizes.size(); ++k) {
    MovieFrameData d;
    d.video = std::vector<uint8_t>(8 * 4 * 2, uint8_t(k));
    // The data is a whole chunk whatever size is declared, so only audioSize differs between the
    // kinds of frame.
    d.audio = pattern(chunkBytes, uint32_t(k + 1));
    d.audioSize = sizes[k];
    frames.push_back(d);
  }
  // Sample code and channels are part of the name, so the four parameter sets do not overwrite
  // each other's files.
  const std::string name = "audio_" + std::to_string(f.sampleCode) + "_" + std::to_string(f.channels);
  const std::string movie = test::testFilePath(name + ".qem"), wav = test::testFilePath(name + ".wav");
  ASSERT_TRUE(writeMovie(movie, spec, frames));
  ASSERT_EQ(runAudio(movie + " " + wav).status, 0);

  // The player's path: every frame queued into a stream buffer that holds them all.
  resetMemorySound();
  const SoundOps& ops = *memorySoundOps();
  SoundStream s;
  s.outBytesPerInByte = int32_t(outBytesPerInByteFor(f.sampleCode, f.channels));
  s.device = ops.createDevice();
  s.bufferBytes = int32_t(streamBufferBytes(uint32_t(s.outBytesPerInByte), chunkBytes, 16, 0));
  s.stream = ops.createStreamBuffer(s.device, uint32_t(s.bufferBytes));
  for (size_t k = 0; k < sizes.size(); ++k)
    ASSERT_EQ(queueFrameAudio(s, ops, AudioFormat{f.sampleCode, f.channels}, frames[k].audio.data(), chunkBytes,
                              uint32_t(sizes[k])), 1);
  std::vector<uint8_t> ring = memoryStreamBytes();
  // Taking the bytes from the start up to writeCursor is right only while the buffer has not
  // wrapped. With longer sizes or more frames, the buffer length requested above has to grow too.
  std::vector<uint8_t> expect(ring.begin(), ring.begin() + s.writeCursor);

  std::vector<uint8_t> file = readBytes(wav);
  // 44 is the length of the plain WAVE header. This has to be an ASSERT, since the reads below
  // index into the file and std::equal relies on its length.
  ASSERT_EQ(file.size(), 44 + expect.size());
  // Reads a little-endian number. The top byte is made unsigned before the shift, because a byte
  // of 0x80 or more shifted by 24 would not fit in an int.
  auto u32 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24); };
  EXPECT_EQ(u32(24), f.rate);
  // Two channels (offset 22) and 16 bits per sample (offset 34) are expected for the mono
  // parameter sets too, so the output format does not follow the movie's channel count.
  EXPECT_EQ(file[22], 2);
  EXPECT_EQ(file[34], 16);
  EXPECT_EQ(u32(40), expect.size());
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), file.begin() + 44));
}

// Covers sample codes 2 and 3, each in stereo and mono, every set with its own rate so that a
// fixed rate in the header would fail.
INSTANTIATE_TEST_SUITE_P(Formats, AudioTool,
                         ::testing::Values(Format{2, 2, 44100}, Format{2, 1, 22050}, Format{3, 2, 32000},
                                           Format{3, 1, 16000}));

// Separates the two failure statuses: 1 when the command line is fine but the movie cannot be
// used, 2 when the command line itself is wrong.
TEST(AudioToolUsage, FailuresAndHelp) {
  MovieSpec spec;
  spec.container = QEM;
  spec.width = 8;
  spec.height = 4;
  spec.sampleCode = 1;
  spec.channels = 1;
  spec.rate = 7800;
  spec.audioChunkBytes = 16;
  const std::string silent = test::testFilePath("audio_code1.qem");
  // The movie is written successfully, so the refusal below comes from its sample code and not
  // from a damaged file.
  ASSERT_TRUE(writeMovie(silent, spec, {MovieFrameData{std::vector<uint8_t>(64), std::vector<uint8_t>(16), -1}}));
  ToolRun run = runAudio(silent + " " + test::testFilePath("code1.wav"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.lastErrorLine().find("sample code 1"), std::string::npos) << run.lastErrorLine();

  run = runAudio(test::testFilePath("no-such-movie.qem") + " " + test::testFilePath("x.wav"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.lastErrorLine(), "file open error");

  EXPECT_EQ(runAudio("--help").status, 0);
  // No arguments, one too many, and an unknown option with the right number of paths.
  EXPECT_EQ(runAudio("").status, 2);
  EXPECT_EQ(runAudio("a b c").status, 2);
  EXPECT_EQ(runAudio("--bogus a b").status, 2);
}


// A movie whose sound stream is empty (no frames, or frames whose audio sizes are all 0)
// gives a valid WAVE file with no samples, from audio and from export --wav alike.
TEST(AudioToolUsage, EmptySoundGivesAnEmptyWaveFile) {
  MovieSpec spec;
  spec.container = QEM;
  spec.width = 8;
  spec.height = 4;
  spec.sampleCode = 2;
  spec.channels = 2;
  spec.rate = 22050;
  spec.audioChunkBytes = 16;
  const MovieFrameData silentFrame{std::vector<uint8_t>(64), std::vector<uint8_t>(16), 0};
  const struct {
    const char* name;
    std::vector<MovieFrameData> frames;
  } cases[] = {{"no-frames", {}}, {"zero-sizes", {silentFrame, silentFrame}}};
  for (const auto& c : cases) {
    const std::string movie = test::testFilePath(std::string("empty-sound-") + c.name + ".qem");
    ASSERT_TRUE(writeMovie(movie, spec, c.frames));
    // Making command a std::string lets the == below compare text; with plain literals it would
    // compare pointers.
    for (const std::string command : {"audio", "export"}) {
      const std::string wav = test::testFilePath(std::string("empty-sound-") + c.name + "-" + command + ".wav");
      const ToolRun run = command == "audio" ? test::runTool({"audio", movie, wav})
                                              : test::runTool({"export", movie, "--wav", wav});
      ASSERT_EQ(run.status, 0) << c.name << " " << command << "\n" << run.err;
      const std::vector<uint8_t> bytes = readBytes(wav);
      ASSERT_EQ(bytes.size(), 44u) << c.name << " " << command;
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
      EXPECT_EQ(bytes[4], 36);  // RIFF size: the header after these 8 bytes, no data
      EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
      // The last four header bytes are the data size, which must be zero to match the missing
      // samples.
      EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
  }
}

}  // namespace
}  // namespace korvel

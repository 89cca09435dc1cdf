// The seek engine over fixture movies whose frames copy from earlier pictures and whose
// ADPCM sound carries its state from frame to frame: after seeks forward and back (and
// with a memory cap that forces the snapshots to thin out), every frame from the target
// on decodes to the picture of a straight playback and the sound from there is the
// straight stream's, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "app/seek_index.h"
#include "authoring/movie_writer.h"
#include "base/crc32.h"
#include "codec/decode_frame.h"
#include "codec/picture_sequence.h"
#include "movie/frame_tables.h"
#include "movie/movie_open.h"
#include "sound/audio_export.h"
#include "sound/audio_queue.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace korvel {
namespace {

std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

// 100 frames at 15 per second (a snapshot every 30 frames), ADPCM stereo.
std::string writeSeekMovie(ContainerKind container) {
  const uint32_t frames = 100;
  MovieSpec spec;
  spec.container = container;
  spec.framePeriod = 4;
  std::vector<MovieFrameData> data(frames);
  if (container == QEM) {
    spec.width = 48;
    spec.height = 32;
    spec.codec = 1;
    spec.sampleCode = 3;
    spec.channels = 2;
    spec.rate = 22050;
    spec.audioChunkBytes = 300;
  } else {
    spec.soundType = 514;
    spec.packedAudio = true;
    spec.audioChunkBytes = 400;
    spec.previewAudio.assign(spec.audioChunkBytes, 0);
  }
  const test::EncodedMovie encoded = test::encodeTestMovie(
      container == LUB ? test::TestCoding::Lub : test::TestCoding::Run, spec.width, spec.height, frames);
  for (uint32_t k = 0; k < frames; ++k) {
    data[k].video = encoded.chunks[k];
    data[k].audio = noise(spec.audioChunkBytes, k + 7);
    // QEM frames with less sound than their chunk holds, and one with none.
    if (container == QEM) data[k].audioSize = k % 7 == 3 ? 0 : (k % 5 == 1 ? 202 : -1);
  }
  const std::string path = test::testFilePath(container == QEM ? "seek.qem" : "seek.lub");
  EXPECT_TRUE(writeMovie(path, spec, data));
  return path;
}

int lockPlain(void* context, uint16_t** pixels, int32_t* pitch) {
  auto* sequence = static_cast<PictureSequence*>(context);
  *pixels = sequence->surface.data();
  *pitch = static_cast<int32_t>(sequence->info.width);
  return 1;
}
void unlockPlain(void*) {}

struct Straight {
  std::vector<uint32_t> crcs;          // per frame
  std::vector<uint8_t> stream;         // the whole sound stream
  std::vector<uint64_t> streamOffset;  // stream bytes before each frame (frameCount + 1)
};

// An open movie (tables read) with its picture sequence and a seek target over both.
struct OpenSeekMovie {
  Movie movie;
  PixelLut lut;
  PictureSequence sequence;
  SeekTarget target;
  explicit OpenSeekMovie(const std::string& path) {
    EXPECT_EQ(openMovie(path.c_str(), movie), 1);
    EXPECT_EQ(readFrameTables(movie), 1);
    buildPixelLut(lut, 0);
    startPictureSequence(sequence, movie.info, lut, 0);
    target.movie = &movie;
    target.currentFrame = &sequence.currentFrame;
    target.previousFrame = &sequence.previousFrame;
    target.lut = &lut;
    target.locker = SurfaceLocker{lockPlain, unlockPlain, &sequence};
    target.maxChunkBytes = 3 * movie.info.width * movie.info.height + 32;
    target.sound = true;
    target.outBytesPerInByte = outBytesPerInByteFor(movie.pcm.sampleCode, movie.pcm.channels);
  }
  ~OpenSeekMovie() { releaseMovie(movie); }
};

Straight straightPlayback(const std::string& path) {
  Straight s;
  auto open = std::make_unique<OpenSeekMovie>(path);
  Movie& movie = open->movie;
  PictureSequence& sequence = open->sequence;
  const size_t pixels = static_cast<size_t>(movie.info.width) * movie.info.height;
  seekFileTo(movie.file, movie.info.dataOffset);
  const uint32_t perByte = outBytesPerInByteFor(movie.pcm.sampleCode, movie.pcm.channels);
  uint64_t offset = 0;
  for (uint32_t k = 0; k < movie.info.frameCount; ++k) {
    std::vector<uint8_t> chunk(movie.tables.videoSizes[k]);
    readFile(movie.file, chunk.data(), chunk.size());
    seekFileBy(movie.file, movie.info.audioChunkBytes);
    decodeSequencePicture(sequence, 0, chunk.data(), chunk.size());
    s.crcs.push_back(crc32(0, reinterpret_cast<const uint8_t*>(shownPicture(sequence)), pixels * 2));
    s.streamOffset.push_back(offset);
    offset += static_cast<uint64_t>(std::min(movie.tables.audioSizes[k], movie.info.audioChunkBytes)) * perByte;
  }
  s.streamOffset.push_back(offset);
  EXPECT_EQ(movieStreamAudio(movie, s.stream), 1);
  EXPECT_EQ(s.stream.size(), offset);
  return s;
}

struct PlayContext {
  std::vector<uint8_t>* out;
  AudioFormat format;
  AdpcmState* adpcm;
};

int appendPiece(void* context, const uint8_t* source, uint32_t sourceBytes, uint32_t pieceBytes) {
  auto& c = *static_cast<PlayContext*>(context);
  const size_t at = c.out->size();
  c.out->resize(at + pieceBytes);
  convertAudio(c.format, *c.adpcm, source, sourceBytes, SoundParts{c.out->data() + at, pieceBytes, nullptr, 0});
  return 1;
}

struct SeekCase {
  const char* name;
  ContainerKind container;
  size_t capSnapshots;  // 0: the default cap
};

class SeekEngine : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekEngine, PlaysOnFromTheTargetAsAStraightPlayback) {
  const SeekCase c = GetParam();
  const std::string path = writeSeekMovie(c.container);
  const Straight straight = straightPlayback(path);

  auto open = std::make_unique<OpenSeekMovie>(path);
  Movie& movie = open->movie;
  PictureSequence& sequence = open->sequence;
  SeekTarget& target = open->target;
  const MovieInfo& info = movie.info;
  ASSERT_EQ(info.frameCount, 100u);
  const size_t pixels = static_cast<size_t>(info.width) * info.height;
  const size_t snapshotSize = 2 * pictureBufferPixels(info) * sizeof(uint16_t);

  SeekIndex index;
  const size_t cap = c.capSnapshots == 0 ? kSeekSnapshotCapBytes : c.capSnapshots * snapshotSize + snapshotSize / 2;
  startSeekIndex(index, info, cap);
  EXPECT_EQ(index.interval, 30u);
  ASSERT_EQ(target.outBytesPerInByte, 4u);
  const AudioFormat format{movie.pcm.sampleCode, movie.pcm.channels};

  // Forward past every snapshot so far, back, forward again, to the very start and end.
  for (const uint32_t to : {70u, 20u, 95u, 45u, 0u, 31u, 100u, 99u, 61u}) {
    SCOPED_TRACE("seek to " + std::to_string(to));
    ASSERT_EQ(seekTo(index, target, to), 1);
    EXPECT_EQ(target.result.streamBytes, straight.streamOffset[to]);
    EXPECT_LE(snapshotBytes(index), cap);
    // Twelve frames on from the target, pictures and sound.
    std::vector<uint8_t> sound;
    AdpcmState adpcm = target.result.adpcm;
    PlayContext play{&sound, format, &adpcm};
    const uint32_t end = std::min(to + 12, info.frameCount);
    for (uint32_t k = to; k < end; ++k) {
      std::vector<uint8_t> chunk(movie.tables.videoSizes[k]), audio(info.audioChunkBytes);
      ASSERT_EQ(readFile(movie.file, chunk.data(), chunk.size()), static_cast<int64_t>(chunk.size()));
      ASSERT_EQ(readFile(movie.file, audio.data(), audio.size()), static_cast<int64_t>(audio.size()));
      decodeSequencePicture(sequence, 0, chunk.data(), chunk.size());
      EXPECT_EQ(crc32(0, reinterpret_cast<const uint8_t*>(shownPicture(sequence)), pixels * 2), straight.crcs[k])
          << "frame " << k;
      forEachAudioPiece(audio.data(), info.audioChunkBytes, movie.tables.audioSizes[k], target.outBytesPerInByte,
                        appendPiece, &play);
    }
    const std::vector<uint8_t> want(straight.stream.begin() + static_cast<std::ptrdiff_t>(straight.streamOffset[to]),
                                    straight.stream.begin() + static_cast<std::ptrdiff_t>(straight.streamOffset[end]));
    EXPECT_TRUE(sound == want) << "sound differs from the straight stream";
  }
  if (c.capSnapshots == 0) {
    EXPECT_EQ(completeSnapshots(index), 4u);  // frames 0, 30, 60, 90
  } else {
    EXPECT_LE(completeSnapshots(index), c.capSnapshots);
    EXPECT_GT(index.interval, 30u);
  }
}

INSTANTIATE_TEST_SUITE_P(Movies, SeekEngine,
                         ::testing::Values(SeekCase{"QemRun", QEM, 0}, SeekCase{"LubAdpcm", LUB, 0},
                                           SeekCase{"QemRunTwoSnapshots", QEM, 2},
                                           SeekCase{"LubAdpcmTwoSnapshots", LUB, 2}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

// A damaged movie: the seek stops at the frame that is not in the file.
TEST(SeekEngineFile, ReportsAFrameThatIsNotThere) {
  const std::string path = writeSeekMovie(LUB);
  auto open = std::make_unique<OpenSeekMovie>(path);
  Movie& movie = open->movie;
  SeekTarget& target = open->target;
  SeekIndex index;
  startSeekIndex(index, movie.info);
  movie.tables.videoSizes[50] = 0x7FFFFFF0;  // runs past the end of the file
  EXPECT_EQ(seekTo(index, target, 80), 0);
  EXPECT_EQ(completeSnapshots(index), 2u);  // 0 and 30, taken on the way
  EXPECT_EQ(seekTo(index, target, 40), 1);  // before the damage all is well
}

}  // namespace
}  // namespace korvel

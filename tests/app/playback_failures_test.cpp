// Every way a playback's setup can fail leaves its message and releases what was made;
// damaged movies play what they hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame_ring.h"
#include "app/playback.h"
#include "app/playback_state.h"
#include "display/display_device.h"
#include "movie/movie_info.h"
#include "platform/alloc.h"
#include "platform/memory/display_memory.h"
#include "platform/thread.h"
#include "platform/memory/sound_memory.h"
#include "playback_fixture.h"
#include "settings/player_settings.h"
#include "sound/sound_stream.h"
#include "support/test_files.h"

namespace korvel::test {
namespace {

// Stores the value high byte first: 0x01020304 becomes 01 02 03 04 from position at on. The vector
// must already reach at + 3, since nothing here grows it.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// QEM header fields.
constexpr size_t kTableOffset = 144, kFramePeriod = 172;

// One way for setup to fail and the exact text it must leave. The failure is described by a
// function rather than a ready path, so it is brought about inside the test body, after SetUp has
// put the memory backends in place and reset them.
struct SetupFailure {
  const char* name;
  std::function<std::string()> prepare;  // makes the failure; returns the movie's path
  const char* message;
};

// A sound eight-frame movie, so the failure armed beforehand is the one thing that can stop the
// playback.
std::string goodMovie() { return writeFixtureMovie("good.qem", FixtureMovie{}); }

// Overwrites one header field of an otherwise good movie. A negative value counts back from the
// end of the file: -8 in a file of n bytes is stored as n - 8, so a table placed there runs off
// the end when it is read.
std::string patchedMovie(size_t at, int64_t value) {
  std::vector<uint8_t> bytes = fixtureMovieBytes(FixtureMovie{});
  putU32(bytes, at, static_cast<uint32_t>(value < 0 ? bytes.size() + value : value));
  return writeTestFile("patched.qem", bytes);
}

// The count picks one call among several of the same name: the first CreateSurface makes the
// primary surface and the second the picture surface.
std::string failDisplay(const char* call, int nth) {
  failDisplayCall(call, nth);
  return goodMovie();
}

std::string failSound(const char* call) {
  failMemorySoundCall(call);
  return goodMovie();
}

// Overlay has to be on before the playback starts, because it changes what a count means: the
// first GetAttachedSurface is then the overlay's back buffer, not the primary surface's. The next
// SetUp resets the setting.
std::string overlayFailing(const char* call, int nth) {
  playerSettings.overlay = 1;
  return failDisplay(call, nth);
}

// Each count is tied to the order in which setup makes its calls, so adding or moving a surface, a
// buffer or an allocation there can shift a case onto another step and another message.
const SetupFailure kSetupFailures[] = {
    {"missing file", [] { return testFilePath("missing.qem"); }, "file open error"},
    {"not a movie", [] { return writeTestFile("text.qem", std::vector<uint8_t>(64, 'x')); },
     "unknown header error"},
    {"frame period 0", [] { return patchedMovie(kFramePeriod, 0); }, "bad frame rate"},
    {"create display", [] { return failDisplay("DirectDrawCreate", 1); }, "DirectDrawCreate error"},
    {"cooperative level", [] { return failDisplay("SetCooperativeLevel", 1); },
     "DirectDraw SetCooperativeLevel error"},
    {"display mode", [] { return failDisplay("SetDisplayMode", 1); }, "DirectDraw SetDisplayMode error"},
    {"primary surface", [] { return failDisplay("CreateSurface", 1); }, "DirectDraw CreateSurface error"},
    {"back buffer", [] { return failDisplay("GetAttachedSurface", 1); }, "DirectDraw GetAttachedSurface error"},
    {"picture surface", [] { return failDisplay("CreateSurface", 2); },
     "DirectDraw CreateSurface(offscreenplain or overlay) error"},
    {"overlay back buffer", [] { return overlayFailing("GetAttachedSurface", 1); },
     "DirectDraw GetAttachedSurface for overlay error"},
    {"overlay third buffer", [] { return overlayFailing("GetAttachedSurface", 2); },
     "DirectDraw GetAttachedSurface3 for overlay error"},
    {"sound device", [] { return failSound("createDevice"); }, "error DirectSoundCreate"},
    {"sound cooperative level", [] { return failSound("setCooperativeLevel"); },
     "error DirectSound SetCooperativeLevel"},
    {"primary buffer", [] { return failSound("createPrimaryBuffer"); }, "error CreateSoundBuffer primary"},
    {"sound format", [] { return failSound("setPrimaryFormat"); }, "error DirectSound SetFormat"},
    {"play primary", [] { return failSound("playPrimary"); }, "error Play primary"},
    {"stream buffer", [] { return failSound("createStreamBuffer"); }, "error CreateSoundBuffer second"},
    {"surface description", [] { return failDisplay("GetSurfaceDesc", 1); }, "GetSurfaceDesc error"},
    {"pixel layout",
     [] {
       // The three masks must come back in the message as four-digit hex in the same order, which
       // shows that the layout in force was the one examined.
       setMemoryPixelMasks(0x00F0, 0x000F, 0xF000);
       return goodMovie();
     },
     "unknown RGB:00F0,000F,F000"},
    {"overlay shown", [] { return overlayFailing("UpdateOverlay", 1); }, "DirectDraw UpdateOverlay error"},
    {"video table", [] { return patchedMovie(kTableOffset, -8); }, "frame table read error"},
    {"sound position", [] { return failSound("setPosition"); }, "error DirectSound SetCurrentPosition"},
    {"ring slot table",
     [] {
       failAllocationForTests(1);
       return goodMovie();
     },
     "malloc error"},
    {"a ring slot after others",
     [] {
       // A later allocation than the slot table's fails here, so the release has to cope with a
       // ring that is only partly filled.
       failAllocationForTests(5);
       return goodMovie();
     },
     "malloc error"},
    {"reader thread",
     [] {
       // With no reader running, the playback must still give back the file, display, sound and
       // ring itself.
       failThreadStartForTests(true);
       return goodMovie();
     },
     "error:CreateThread"},
};

class SetupFails : public PlaybackTest, public ::testing::WithParamInterface<SetupFailure> {};

// Runs the same checks whatever step failed. A step that was not reached leaves its pointer null,
// and one that was reached has to be undone, so a single list of expectations covers the whole
// table.
TEST_P(SetupFails, WithItsMessageAndReleasesEverything) {
  const std::string path = GetParam().prepare();
  EXPECT_EQ(play(path), kPlayFailed);
  // These two switches are not among the things the fixture resets, so they are turned off before
  // the checks; left on, they would reach into the tests that follow.
  failAllocationForTests(0);
  failThreadStartForTests(false);
  // play copies the error after playMovie has returned, so this also shows that the release did
  // not replace the first message with one of its own.
  EXPECT_EQ(message(), GetParam().message);
  EXPECT_EQ(frameRing.slots, nullptr);
  EXPECT_EQ(frameRing.currentFrame, nullptr);
  EXPECT_FALSE(theMovie.file.isOpen());
  EXPECT_EQ(theMovie.tables.videoSizes, nullptr);
  EXPECT_EQ(displayDevice.directDraw, nullptr);
  EXPECT_EQ(displayDevice.primarySurface, nullptr);
  EXPECT_EQ(soundStream.device, nullptr);
  EXPECT_EQ(soundStream.stream, nullptr);
  EXPECT_EQ(playbackState.readerRun.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetupFails, ::testing::ValuesIn(kSetupFailures),
                         [](const auto& info) {
                           // The test framework accepts only letters, digits and underscores here,
                           // so "frame period 0" becomes frame_period_0. Names must stay distinct
                           // after the replacement.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

// This is 1536 bytes and must agree with the default width and height of FixtureMovie, because the
// cut positions below are computed from it.
constexpr uint32_t kVideoBytes = 32 * 24 * 2;  // a raw picture of the fixture's QEM movie

// Where the file is cut and what must still be seen. With an audio chunk of 400 bytes, 700 falls
// inside the video (under 1536), while 1636 leaves the picture whole and 100 bytes of its audio.
struct Truncation {
  const char* name;
  // When framesShown is 0 the count applies to frame 0 instead.
  uint32_t cutInFrame5;  // bytes of frame 5 (video, then audio) left in the file
  int32_t sound;
  int32_t afterPlay;
  int64_t framesShown;
  const char* message;
};

// A movie cut inside frame 5 shows the frames it holds, ends as usual and reports the
// read error afterwards; in modes KEY and LOOP the user ends it (Esc at the end of a
// second pass, or at the end in mode KEY).
const Truncation kTruncations[] = {
    {"video_cut_END", 700, 1, kAfterPlayEnd, 5, "frame read error"},
    {"video_cut_KEY", 700, 1, kAfterPlayKey, 5, "frame read error"},
    {"video_cut_LOOP", 700, 1, kAfterPlayLoop, 5, "frame read error"},
    {"audio_cut", kVideoBytes + 100, 1, kAfterPlayEnd, 5, "PCM read error"},
    // Without sound the audio chunk is skipped: frame 5's picture is whole and shown.
    {"audio_cut_sound_off", kVideoBytes + 100, 0, kAfterPlayEnd, 6, "frame read error"},
    {"cut_before_frame_0", 0, 1, kAfterPlayEnd, 0, "frame read error"},
};

class Truncated : public PlaybackTest, public ::testing::WithParamInterface<Truncation> {};

// Cuts an eight-frame movie, plays it in the given mode and checks the message, the diagnostic
// text and the order of the pictures. The movie itself has sound in all cases; c.sound only
// changes the player's setting.
TEST_P(Truncated, ShowsTheFramesItHoldsThenEnds) {
  const Truncation& c = GetParam();
  FixtureMovie movie;
  movie.frames = 8;
  std::vector<uint8_t> bytes = fixtureMovieBytes(movie);
  const size_t frameBytes = kVideoBytes + fixtureAudioChunkBytes(movie);
  // The frames are the last thing in the file, so their start is found by counting back from the
  // end: 8 * (1536 + 400) = 15488 bytes. Anything written behind them would shift the cut.
  const size_t dataOffset = bytes.size() - movie.frames * frameBytes;
  const uint32_t cutFrame = c.framesShown == 0 ? 0 : 5;
  // For the cut at 700 the file keeps 5 * 1936 + 700 = 10380 bytes of frame data.
  bytes.resize(dataOffset + cutFrame * frameBytes + c.cutInFrame5);
  playerSettings.sound = c.sound;
  playerSettings.afterPlay = c.afterPlay;
  int ends = 0;
  bool atEnd = false;
  script = [&] {
    const uint32_t show = frameRing.showIndex.load();
    // The end is taken from playableFrames() and not from the eight frames written, since a cut
    // movie finishes earlier.
    const bool end = show >= playableFrames() && frameRing.ringReady.load() == 1;
    // The script runs at each look at the queue, so only the step from "not at the end" to "at the
    // end" is counted. Without atEnd, a loop resting on the end would reach 2 within a single
    // pass.
    if (end && !atEnd && ++ends == 2) pushKey(Key::Escape);
    if (end && !atEnd && c.afterPlay == kAfterPlayKey) pushKey(Key::Escape);
    atEnd = end;
  };
  ::testing::internal::CaptureStderr();
  // Running into the cut is not a failed playback: the result is kPlayDone and the error is left
  // as a message.
  EXPECT_EQ(play(writeTestFile("cut.qem", bytes)), kPlayDone);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(message(), c.message);
  // The movie, the frame and the reason, at the moment the read fails.
  EXPECT_NE(said.find("cut.qem: frame " + std::to_string(c.framesShown) +
                      " cannot be read (the file ends early); the movie ends there"),
            std::string::npos)
      << said;
  // The preview is logged once as -1, before the first pass, and is not repeated when the movie
  // loops.
  std::vector<int64_t> expected{-1};
  const int passes = c.afterPlay == kAfterPlayLoop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (int64_t k = 0; k < c.framesShown; ++k) expected.push_back(k);
  const std::vector<int64_t> got = indices();
  // Only the beginning is compared, because a loop may already have shown frames of a third pass
  // when Esc takes effect. The size check must come first, or the iterators below could run past
  // the end.
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(std::vector<int64_t>(got.begin(), got.begin() + expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cuts, Truncated, ::testing::ValuesIn(kTruncations),
                         [](const auto& info) { return std::string(info.param.name); });

using Damaged = PlaybackTest;

// Compares a padded movie with a plain one picture by picture. The reader has to step over what
// does not fit; otherwise frame 2's audio and the frames after it would be read from the wrong
// place.
TEST_F(Damaged, AChunkLongerThanItsSlotKeepsWhatFitsAndTheNextFramesStayRight) {
  FixtureMovie plain;
  plain.frames = 6;
  ASSERT_EQ(play(writeFixtureMovie("plain.qem", plain)), kPlayDone);
  // This has to be a copy: log() returns a reference to lines, which the next play clears and
  // refills.
  const std::vector<PresentLine> reference = log();

  FixtureMovie padded = plain;
  padded.paddedFrame = 2;
  // The chunk becomes 1536 + 2804 = 4340 bytes for a slot of 2336, so 2004 bytes are left over.
  // The picture's own 1536 bytes come first and fit, which is why even frame 2 must have the same
  // checksum.
  padded.paddingBytes = 3 * 32 * 24 + 500;  // the slot holds 3 * 32 * 24 + 32 bytes
  ASSERT_EQ(play(writeFixtureMovie("padded.qem", padded)), kPlayDone);
  EXPECT_EQ(message(), "");
  ASSERT_EQ(log().size(), reference.size());
  for (size_t i = 0; i < log().size(); ++i) {
    EXPECT_EQ(log()[i].index, reference[i].index);
    EXPECT_EQ(log()[i].crc, reference[i].crc) << "frame " << log()[i].index;
  }
}

// Both values of noPause are tried, since an empty movie must not wait for Space even when pausing
// on the preview is enabled.
struct EmptyCase {
  int32_t afterPlay;
  int32_t noPause;
};

class EmptyMovie : public PlaybackTest, public ::testing::WithParamInterface<EmptyCase> {};

// A movie without frames shows its preview; its end comes at once: mode END stops, KEY
// and LOOP idle on the preview until the user stops.
TEST_P(EmptyMovie, ShowsThePreviewAndEndsAtOnce) {
  playerSettings.afterPlay = GetParam().afterPlay;
  playerSettings.noPause = GetParam().noPause;
  int looks = 0;
  // Esc at the fiftieth look serves two purposes: it ends the modes that idle, and it bounds the
  // test. In mode END the count must stay below 50, which proves that the playback stopped without
  // a key.
  script = [&] {
    if (++looks == 50) pushKey(Key::Escape);
  };
  FixtureMovie movie;
  movie.frames = 0;
  EXPECT_EQ(play(writeFixtureMovie("empty.qem", movie)), kPlayDone);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(indices(), std::vector<int64_t>{-1});
  if (GetParam().afterPlay == kAfterPlayEnd) {
    EXPECT_LT(looks, 50);
  } else {
    EXPECT_GE(looks, 50);
    // Idling, not restarting over and over: the sound was positioned once, at setup.
    int positioned = 0;
    // Each comparison adds 0 or 1, so this counts the matching calls.
    for (const std::string& call : memorySoundCalls()) positioned += call == "setPosition";
    EXPECT_EQ(positioned, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, EmptyMovie,
                         ::testing::Values(EmptyCase{kAfterPlayEnd, 1}, EmptyCase{kAfterPlayEnd, 0},
                                           EmptyCase{kAfterPlayKey, 1}, EmptyCase{kAfterPlayKey, 0},
                                           EmptyCase{kAfterPlayLoop, 1}, EmptyCase{kAfterPlayLoop, 0}));

}  // namespace
}  // namespace korvel::test

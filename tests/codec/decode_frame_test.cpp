// decodeFrame: the choice of coding, the exchange of the picture buffers, dropped frames,
// the two display layouts and a frame surface that cannot be locked.
#include <gtest/gtest.h>

#include "codec/decode_frame.h"
#include "codec/picture_sequence.h"
#include "codec_test_util.h"
#include "platform/clock.h"

namespace korvel {
namespace {

using test::identityLut;

// The default 4 x 2 size gives 8 pixels, the number that literalChunk, picture and filled all work
// with; a test that passes another size can't use those helpers unchanged.
MovieInfo movieInfo(ContainerKind container, uint32_t codec, uint32_t width = 4, uint32_t height = 2) {
  MovieInfo info;
  info.container = container;
  info.codec = codec;
  info.width = width;
  info.height = height;
  return info;
}

// One row of the table below: the first four members are the inputs to frameCoding, the last is
// the coding it must pick.
struct CodingCase {
  ContainerKind container;
  uint32_t codec;
  int preview;
  std::vector<uint8_t> chunk;
  FrameCoding expected;
};

TEST(DecodeFrame, ChoosesTheCoding) {
  // For QEM with codec 1 outside a preview, the first four bytes decide, read as a big-endian
  // number: 0 means Nibble, anything else Run. So {0, 0, 0, 0, 9} is Nibble, as the 9 lies past
  // them, while {0, 7} is padded to 0x00070000 and is Run.
  const CodingCase cases[] = {
      {GOR, 0, 0, {1, 2, 3, 4}, FrameCoding::Raw},
      {QEM, 0, 0, {0, 0, 0, 0}, FrameCoding::Raw},
      {QEM, 1, 1, {0, 0, 0, 0}, FrameCoding::Raw},  // previews are raw
      {LUB, 16, 1, {0xE0}, FrameCoding::Raw},
      {LUB, 16, 0, {0, 0, 0, 0}, FrameCoding::Lub},
      {QEM, 1, 0, {0, 0, 0, 1}, FrameCoding::Run},
      {QEM, 1, 0, {0x80, 0, 0, 0}, FrameCoding::Run},
      {QEM, 1, 0, {0, 0, 0, 0, 9}, FrameCoding::Nibble},
      {QEM, 1, 0, {0, 0}, FrameCoding::Nibble},  // a short chunk: the missing bytes count as 0
      {QEM, 1, 0, {0, 7}, FrameCoding::Run},
  };
  for (const CodingCase& c : cases) {
    EXPECT_EQ(frameCoding(movieInfo(c.container, c.codec), c.preview, c.chunk.data(), c.chunk.size()), c.expected)
        << c.container << " " << c.codec << " " << c.preview;
  }
}

// A run chunk that copies every pixel from the same place of the previous picture.
const std::vector<uint8_t> kCopyPrevious = test::runChunk({0x57}, {});
// A run chunk of 8 literals.
std::vector<uint8_t> literalChunk(uint16_t base) {
  // Opcode 0x07 has code 0 (literals) in its high half and the count less one in its low half, so
  // it takes 8 values. Through the identity table they decode to exactly filled(base).
  std::vector<uint16_t> values;
  for (uint16_t i = 0; i < 8; ++i) values.push_back(static_cast<uint16_t>(base + i));
  return test::runChunk({0x07}, values);
}

// Copies 8 consecutive pixels, so it suits only buffers without padding between rows.
std::vector<uint16_t> picture(const uint16_t* pixels) { return std::vector<uint16_t>(pixels, pixels + 8); }
std::vector<uint16_t> filled(uint16_t base) {
  std::vector<uint16_t> v;
  for (uint16_t i = 0; i < 8; ++i) v.push_back(static_cast<uint16_t>(base + i));
  return v;
}

// Each compressed frame swaps the two buffers before it decodes. After a and b, previousFrame
// holds 0x100; the copy frame then overwrites that buffer with 0x200, so both hold 0x200 when the
// empty chunk swaps them once more.
TEST(DecodeFrame, CompressedFramesExchangeTheBuffersAndCopyFromThePictureBefore) {
  for (int32_t softwareScale : {0, 1}) {
    PictureSequence seq;
    startPictureSequence(seq, movieInfo(QEM, 1), identityLut(), softwareScale);
    const std::vector<uint8_t> a = literalChunk(0x100), b = literalChunk(0x200);
    decodeSequencePicture(seq, 0, a.data(), a.size());
    EXPECT_EQ(picture(shownPicture(seq)), filled(0x100));
    decodeSequencePicture(seq, 0, b.data(), b.size());
    EXPECT_EQ(picture(seq.previousFrame), filled(0x100));
    decodeSequencePicture(seq, 0, kCopyPrevious.data(), kCopyPrevious.size());
    EXPECT_EQ(picture(shownPicture(seq)), filled(0x200)) << softwareScale;
    // N with its top bit set decodes nothing: the buffer still holds the picture from
    // two frames back.
    const std::vector<uint8_t> nothing = {0x80, 0, 0, 0};
    decodeSequencePicture(seq, 0, nothing.data(), nothing.size());
    EXPECT_EQ(picture(shownPicture(seq)), filled(0x200)) << softwareScale;
  }
}

// A compressed frame may copy from the one before, so skipping its decoding would spoil the frames
// after it. A raw frame reads no earlier picture and can be skipped entirely.
TEST(DecodeFrame, DroppedFramesStillDecodeCompressedPicturesButNotRawOnes) {
  PictureSequence seq;
  startPictureSequence(seq, movieInfo(QEM, 1), identityLut(), 0);
  const std::vector<uint8_t> a = literalChunk(0x100);
  decodeSequencePicture(seq, 0, a.data(), a.size(), /*dropFrame=*/1);
  EXPECT_EQ(picture(seq.currentFrame), filled(0x100));
  EXPECT_EQ(picture(seq.surface.data()), std::vector<uint16_t>(8, 0));  // not shown
  // The copy finds 0x100 only if the dropped frame was decoded into the buffer that this frame's
  // swap makes the previous one.
  decodeSequencePicture(seq, 0, kCopyPrevious.data(), kCopyPrevious.size());
  EXPECT_EQ(picture(shownPicture(seq)), filled(0x100));

  for (int32_t softwareScale : {0, 1}) {
    PictureSequence raw;
    startPictureSequence(raw, movieInfo(GOR, 0), identityLut(), softwareScale);
    // Kept to detect a swap: the pointer must stay the same through both the dropped and the shown
    // raw frame.
    const uint16_t* current = raw.currentFrame;
    std::vector<uint8_t> chunk;
    for (uint16_t v : filled(0x300)) test::appendLiteral(chunk, v);
    decodeSequencePicture(raw, 0, chunk.data(), chunk.size(), 1);
    EXPECT_EQ(raw.currentFrame, current);
    EXPECT_EQ(picture(raw.currentFrame), std::vector<uint16_t>(8, 0));
    EXPECT_EQ(picture(raw.surface.data()), std::vector<uint16_t>(8, 0));
    decodeSequencePicture(raw, 0, chunk.data(), chunk.size(), 0);
    EXPECT_EQ(raw.currentFrame, current);  // raw pictures never exchange the buffers
    EXPECT_EQ(picture(shownPicture(raw)), filled(0x300));
  }
}

// With softwareScale 1 the preview lands in currentFrame, and the next frame's swap makes it the
// previous picture. With 0 it goes to the surface alone, so the copy reads a buffer that is still
// all zero.
TEST(DecodeFrame, ThePreviewIsTheFirstPreviousPictureOnlyWhenPicturesStayInTheBuffer) {
  std::vector<uint8_t> preview;
  for (uint16_t v : filled(0x400)) test::appendLiteral(preview, v);
  for (int32_t softwareScale : {0, 1}) {
    PictureSequence seq;
    startPictureSequence(seq, movieInfo(QEM, 1), identityLut(), softwareScale);
    decodeSequencePicture(seq, 1, preview.data(), preview.size());
    EXPECT_EQ(picture(shownPicture(seq)), filled(0x400));
    decodeSequencePicture(seq, 0, kCopyPrevious.data(), kCopyPrevious.size());
    EXPECT_EQ(picture(shownPicture(seq)), softwareScale == 1 ? filled(0x400) : std::vector<uint16_t>(8, 0));
  }
}

// A clock that moves only when the code under test sleeps.
uint32_t fakeNow = 0;
// Since sleeping advances the time at once, the retry limit is reached without real waiting.
const ClockOps kFakeClock{[] { return fakeNow; }, [](uint32_t ms) { fakeNow += ms; }};

// Two rows of 8 pixels for a picture 4 wide; 0xAAAA marks pixels nobody has written.
struct FlakySurface {
  int failures;  // tries that fail before one succeeds; -1: every try fails
  int tries = 0;
  int unlocks = 0;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(16, 0xAAAA);
};

int flakyLock(void* context, uint16_t** pixels, int32_t* pitch) {
  auto* s = static_cast<FlakySurface*>(context);
  ++s->tries;
  // With failures = 3, tries 1 to 3 return 0 and leave the outputs unset, and try 4 succeeds.
  if (s->failures < 0 || s->tries <= s->failures) return 0;
  *pixels = s->pixels.data();
  *pitch = 8;  // wider than the picture
  return 1;
}
void flakyUnlock(void* context) { ++static_cast<FlakySurface*>(context)->unlocks; }

TEST(DecodeFrame, ABusySurfaceIsRetriedAndOneThatStaysLockedIsGivenUp) {
  setClockForTests(&kFakeClock);
  const std::vector<uint8_t> chunk = literalChunk(0x100);
  for (int failures : {0, 3, -1}) {
    FlakySurface surface{failures};
    std::vector<uint16_t> a(24, 0), b(24, 0);
    // decodeFrame gets the addresses of these two pointers and swaps them, which is why current
    // must equal b.data() afterwards.
    uint16_t* current = a.data();
    uint16_t* previous = b.data();
    const MovieInfo info = movieInfo(QEM, 1);
    const DecodeContext context{&info, &current, &previous, chunk.data(), chunk.size(), &identityLut(), 0, 0,
                                SurfaceLocker{flakyLock, flakyUnlock, &surface}};
    // Restarted for each case, so that the limit check below measures this case's waiting alone.
    fakeNow = 0;
    EXPECT_EQ(decodeFrame(0, context), 1);
    EXPECT_EQ(current, b.data());
    EXPECT_EQ(picture(current), filled(0x100));  // decoded either way
    if (failures < 0) {
      EXPECT_GE(fakeNow, kLockRetryLimitMs);
      // A lock that never succeeded must not be paired with an unlock.
      EXPECT_EQ(surface.unlocks, 0);
      EXPECT_EQ(surface.pixels, std::vector<uint16_t>(16, 0xAAAA));
    } else {
      EXPECT_EQ(surface.tries, failures + 1);
      EXPECT_EQ(surface.unlocks, 1);
      // The pitch counts pixels: the second row starts at index 8, and the four pixels after each
      // row keep their mark.
      const std::vector<uint16_t> expected = {0x100, 0x101, 0x102, 0x103, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA,
                                              0x104, 0x105, 0x106, 0x107, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
      EXPECT_EQ(surface.pixels, expected);
    }
  }
  // The checks above are all EXPECT, which carry on after a failure, so this line is still reached
  // and the fake clock doesn't leak into later tests.
  setClockForTests(nullptr);
}

}  // namespace
}  // namespace korvel

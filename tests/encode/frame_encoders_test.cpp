// The frame encoders against the player's decoders: every coded picture decodes back to
// the input (LUB: with green's lowest bit cleared), in every decoding situation the
// player meets, and the chunks use the copy codes of both pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "authoring/encode_lub.h"
#include "authoring/encode_picture.h"
#include "authoring/encode_qem.h"
#include "codec/picture_sequence.h"
#include "encode_material.h"

namespace korvel {
namespace {

using Encoder = std::vector<uint8_t> (*)(const uint16_t*, const uint16_t*, uint32_t, uint32_t);

// One way to code a picture, run over the same materials as the others. container decides how
// pixels are converted before encoding and what the decoder is told to expect. evenSizesOnly marks
// the nibble coding, which puts the codes of two pixels in one byte and is therefore tested on
// even pixel counts.
struct Coding {
  const char* name;
  Encoder encode;
  ContainerKind container;
  bool evenSizesOnly;
};

const Coding kCodings[] = {
    {"nibble", encodeNibbleFrame, QEM, true},
    {"run", encodeRunFrame, QEM, false},
    {"smaller", encodeQemFrame, QEM, false},
    {"lub", encodeLubFrame, LUB, false},
};

// make takes width, height and frame count and returns the frames one after another in a single
// vector. The lambdas in the table supply the extra argument of noisePictures or a constant
// colour, so that the rows share one signature.
struct Material {
  const char* name;
  uint32_t width, height, frames;
  std::function<std::vector<uint16_t>(uint32_t, uint32_t, uint32_t)> make;
};

const Material kMaterials[] = {
    {"moving", 128, 120, 6, test::movingScene},
    {"noise", 128, 120, 3, [](uint32_t w, uint32_t h, uint32_t n) { return test::noisePictures(w, h, n, 7); }},
    {"flat", 128, 120, 3, [](uint32_t w, uint32_t h, uint32_t n) { return std::vector<uint16_t>(w * h * n, 0x7BEF); }},
    {"odd size", 7, 5, 4, test::movingScene},
    {"one pixel", 1, 1, 3, [](uint32_t w, uint32_t h, uint32_t n) { return test::noisePictures(w, h, n, 3); }},
    {"one row", 37, 1, 3, test::movingScene},
};

// Stored pixels of each picture as the codec can hold them.
std::vector<std::vector<uint16_t>> codedPictures(const Coding& coding, const Material& m,
                                                 const std::vector<uint16_t>& input) {
  // The encoder's input and the expected result both come from these converted pictures. The bit
  // that LUB drops is thus gone before encoding, and decoding can be compared exactly.
  std::vector<std::vector<uint16_t>> out;
  const uint32_t n = m.width * m.height;
  for (uint32_t k = 0; k < m.frames; ++k) {
    std::vector<uint16_t> p = storedPicture(input.data() + k * n, n);
    out.push_back(coding.container == LUB ? lubPicture(p) : p);
  }
  return out;
}

// The display pixels (5-6-5) the player shows for a stored picture.
std::vector<uint16_t> expectedDisplay(const std::vector<uint16_t>& stored, const PixelLut& lut) {
  std::vector<uint16_t> out;
  // The table is indexed by the pixel with its bytes swapped: a stored 0x1234 looks up entry
  // 0x3412.
  for (uint16_t p : stored) out.push_back(lut.entries[(p >> 8) | ((p & 0xFF) << 8)]);
  return out;
}

// The situations differ in what was decoded before frame 0: nothing, a preview, or a full earlier
// pass. Frame 0 is coded without a previous picture, so it must come out the same in each.
struct Situation {
  const char* name;
  int32_t softwareScale;
  bool previewFirst;  // the preview picture is in the current buffer before frame 0
  int passes;         // a replay decodes the movie again over the last pass's pictures
};

const Situation kSituations[] = {
    {"surface", 0, false, 1},
    {"scaled after preview", 1, true, 1},
    {"replayed", 0, false, 2},
};

TEST(FrameEncoders, DecodeBackToTheInputInEverySituation) {
  static PixelLut lut;
  buildPixelLut(lut, 0);
  for (const Coding& coding : kCodings) {
    for (const Material& m : kMaterials) {
      // 7 x 5 is 35 pixels, so the nibble coding skips that size, as it does one pixel and the row
      // of 37.
      if (coding.evenSizesOnly && (m.width * m.height) % 2 != 0) continue;
      const std::vector<uint16_t> input = m.make(m.width, m.height, m.frames);
      const auto pictures = codedPictures(coding, m, input);
      std::vector<std::vector<uint8_t>> chunks;
      for (uint32_t k = 0; k < m.frames; ++k) {
        // Frame 0 passes null because there is no picture to copy from. Later frames pass the
        // converted predecessor, which is what the decoder holds at that point.
        chunks.push_back(coding.encode(pictures[k].data(), k == 0 ? nullptr : pictures[k - 1].data(), m.width, m.height));
      }
      MovieInfo info;
      info.container = coding.container;
      info.width = m.width;
      info.height = m.height;
      info.codec = coding.container == LUB ? 16 : 1;
      for (const Situation& s : kSituations) {
        SCOPED_TRACE(std::string(coding.name) + ", " + m.name + ", " + s.name);
        // A new sequence for each situation, so that no decoded picture carries over from the last
        // one. The chunks are encoded once and shared.
        PictureSequence sequence;
        startPictureSequence(sequence, info, lut, s.softwareScale);
        if (s.previewFirst) {
          // A preview unlike any frame: a frame 0 that copied from it would show it.
          std::vector<uint8_t> preview(m.width * m.height * 2, 0xA5);
          decodeSequencePicture(sequence, 1, preview.data(), preview.size());
        }
        for (int pass = 0; pass < s.passes; ++pass) {
          for (uint32_t k = 0; k < m.frames; ++k) {
            // Chunks go in frame order, since a frame may copy from the one before it. The second
            // argument is 0 for a frame and 1 for the preview.
            decodeSequencePicture(sequence, 0, chunks[k].data(), chunks[k].size());
            const std::vector<uint16_t> shown(shownPicture(sequence), shownPicture(sequence) + m.width * m.height);
            ASSERT_EQ(shown, expectedDisplay(pictures[k], lut)) << "frame " << k << ", pass " << pass;
          }
        }
      }
    }
  }
}

TEST(FrameEncoders, ExactnessOfEachCodecAgainstTheInput) {
  // Raw 5-6-5 input comes back whole from the QEM codecs; LUB clears green's lowest bit.
  const std::vector<uint16_t> input = test::noisePictures(16, 8, 1, 11);
  const std::vector<uint16_t> stored = storedPicture(input.data(), 128);
  static PixelLut lut;
  buildPixelLut(lut, 0);
  const std::vector<uint16_t> display = expectedDisplay(stored, lut);
  // Conversion and table lookup cancel out for 5-6-5 input, so expectedDisplay can stand for the
  // input in the other tests.
  EXPECT_EQ(display, input);
  const std::vector<uint16_t> lubDisplay = expectedDisplay(lubPicture(stored), lut);
  // 0x20 is bit 5, the lowest of green's six bits; red and blue must stay untouched.
  for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(lubDisplay[i], input[i] & ~0x20u) << i;
}

// At 128 x 120 the still picture must take 4 + 15360 / 16 = 964 bytes in the run coding, and noise
// at most 4 + 7680 + 30720 = 38404 bytes in the smaller of the two.
TEST(FrameEncoders, QemFrameIsTheSmallerCoding) {
  const uint32_t w = 128, h = 120;
  const std::vector<uint16_t> scene = test::movingScene(w, h, 2);
  const std::vector<uint16_t> noise = test::noisePictures(w, h, 1, 5);
  const std::vector<uint16_t> a = storedPicture(scene.data(), w * h), b = storedPicture(scene.data() + w * h, w * h);
  const std::vector<uint16_t> c = storedPicture(noise.data(), w * h);
  // A scene after its predecessor, noise after an unrelated picture, and a picture after itself.
  for (const auto& [picture, previous] : {std::pair{&b, &a}, std::pair{&c, &a}, std::pair{&a, &a}}) {
    const size_t nibble = encodeNibbleFrame(picture->data(), previous->data(), w, h).size();
    const size_t run = encodeRunFrame(picture->data(), previous->data(), w, h).size();
    EXPECT_EQ(encodeQemFrame(picture->data(), previous->data(), w, h).size(), std::min(nibble, run));
  }
  // A still picture: one opcode per 16 pixels, no literal.
  EXPECT_EQ(encodeRunFrame(a.data(), a.data(), w, h).size(), 4u + w * h / 16);
  // Noise: the nibble coding's code bytes and a literal per pixel, or fewer.
  EXPECT_LE(encodeQemFrame(c.data(), a.data(), w, h).size(), 4u + w * h / 2 + 2 * w * h);
}

TEST(FrameEncoders, LubChunkOfTheWorstPictureFitsItsFrameTable) {
  const std::vector<uint16_t> noise = test::noisePictures(128, 120, 1, 9);
  const std::vector<uint16_t> p = lubPicture(storedPicture(noise.data(), 128 * 120));
  const size_t size = encodeLubFrame(p.data(), nullptr, 128, 120).size();
  EXPECT_LE(size, 65535u);
  // The tighter bound: a code byte that opens a literal run, two bytes for each of 15360 pixels
  // and an end byte make 30722.
  EXPECT_LE(size, 1 + 2u * 128 * 120 + 1);
}

// How often each copy code and each picture is used in a movie's chunks.
struct CodeUse {
  // countQemChunk adds up pixels, while countLubChunk adds one for each copy code and one for each
  // literal pixel, so the numbers cannot be compared between containers.
  uint64_t current = 0, previous = 0, literals = 0;
};

void countQemChunk(const std::vector<uint8_t>& chunk, uint32_t pixels, CodeUse& use) {
  // Four zero bytes open a nibble chunk. In a run chunk the same four bytes are the number of
  // opcodes, high byte first.
  const bool nibble = chunk[0] == 0 && chunk[1] == 0 && chunk[2] == 0 && chunk[3] == 0;
  auto note = [&](unsigned code, uint64_t count) {
    // Code 0 is a literal. For the other codes, a nonzero current in kQemRefBase means a copy from
    // the picture being decoded, and zero a copy from the previous one.
    if (code == 0) use.literals += count;
    else if (kQemRefBase[code].current != 0) use.current += count;
    else use.previous += count;
  };
  if (nibble) {
    for (uint32_t i = 0; i < pixels / 2; ++i) note(chunk[4 + i] >> 4, 1), note(chunk[4 + i] & 15, 1);
    return;
  }
  const uint32_t n = (chunk[0] << 24) | (chunk[1] << 16) | (chunk[2] << 8) | chunk[3];
  // The low nibble is the length less one: 0x3F is code 3 over 16 pixels.
  for (uint32_t i = 0; i < n; ++i) note(chunk[4 + i] >> 4, (chunk[4 + i] & 15) + 1);
}

// Each nibble is a copy code except 13, which starts literals at the next byte, and 14, which ends
// the chunk. Byte 0x2D is one copy followed by literals. When the high nibble is 13 or 14 the low
// one is not looked at, and after literals reading goes on with a fresh byte.
void countLubChunk(const std::vector<uint8_t>& chunk, CodeUse& use) {
  size_t i = 0;
  auto literalRun = [&]() {
    // A run has at least one pixel of two bytes. Once i has moved on, chunk[i - 1] is the second
    // byte of the pixel just counted, and a set low bit there ends the run.
    do {
      ++use.literals;
      i += 2;
    } while ((chunk[i - 1] & 1) == 0);
  };
  while (i < chunk.size()) {
    const unsigned hi = chunk[i] >> 4, lo = chunk[i] & 15;
    ++i;
    if (hi == 14) return;
    if (hi == 13) {
      literalRun();
      continue;
    }
    (kLubRefBase[hi].current != 0 ? use.current : use.previous) += 1;
    if (lo == 14) return;
    if (lo == 13) {
      literalRun();
      continue;
    }
    (kLubRefBase[lo].current != 0 ? use.current : use.previous) += 1;
  }
}

TEST(FrameEncoders, TestsrcChunksCopyFromBothPictures) {
  if (!test::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const uint32_t w = 128, h = 120, frames = 30;
  const std::vector<uint16_t> input = test::testsrcPictures(w, h, frames);
  ASSERT_EQ(input.size(), size_t{w} * h * frames);
  for (const Coding& coding : kCodings) {
    SCOPED_TRACE(coding.name);
    CodeUse use;
    std::vector<uint16_t> previous;
    uint64_t bytes = 0;
    for (uint32_t k = 0; k < frames; ++k) {
      std::vector<uint16_t> p = storedPicture(input.data() + k * w * h, w * h);
      if (coding.container == LUB) p = lubPicture(p);
      const std::vector<uint8_t> chunk = coding.encode(p.data(), k == 0 ? nullptr : previous.data(), w, h);
      bytes += chunk.size();
      if (coding.container == LUB) countLubChunk(chunk, use);
      else countQemChunk(chunk, w * h, use);
      // Keeps the converted picture and not the raw input, because the next frame is coded against
      // what the decoder will have.
      previous = p;
    }
    EXPECT_GT(use.current, 0u);
    // Counted over the 30 chunks together, since frame 0 has no previous picture to copy from.
    EXPECT_GT(use.previous, 0u);
    EXPECT_GT(use.literals, 0u);
    // Raw pictures would take 2 * 15360 * 30 = 921600 bytes, so the limit is 460800.
    EXPECT_LT(bytes, uint64_t{2} * w * h * frames / 2) << "testsrc compresses to less than half of raw";
  }
}

}  // namespace
}  // namespace korvel

// The block forms of the nibble, run and LUB decoders against their plain forms (one
// table load per literal, pixel by pixel): the same count and the same picture for
// coded test pictures, the same chunks cut and damaged, and random chunks made of the
// codes the block forms treat apart (runs of one copy code, fills, literals), in both
// layouts. Pictures are buffers of exactly width x height pixels, so that the sanitizer
// build catches any read or write outside them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec/codec_test_util.h"
#include "codec/frame_codecs.h"
#include "support/frame_encoder.h"

namespace korvel {
namespace {

using Decoder = std::size_t (*)(const uint8_t*, std::size_t, const CodecPictures&, const RefOffsetTable&,
                                const PixelLut&);

struct Forms {
  const char* name;
  test::TestCoding coding;
  ContainerKind container;
  Decoder fast, plain;
};

std::size_t nibblePortable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut) {
  return decodeNibbleFrameForm(0, chunk, length, pictures, refs, lut);
}

// The nibble decoder's first block form is taken too where the processor runs a wider one.
const Forms kForms[] = {
    {"nibble", test::TestCoding::Nibble, QEM, decodeNibbleFrame, decodeNibbleFrameByTable},
    {"run", test::TestCoding::Run, QEM, decodeRunFrame, decodeRunFrameByTable},
    {"lub", test::TestCoding::Lub, LUB, decodeLubFrame, decodeLubFrameByTable},
    {"nibble portable", test::TestCoding::Nibble, QEM, nibblePortable, decodeNibbleFrameByTable},
};

std::vector<uint16_t> randomPixels(std::size_t n, std::mt19937& random) {
  std::vector<uint16_t> p(n);
  for (uint16_t& v : p) v = static_cast<uint16_t>(random());
  return p;
}

// Decodes chunk with both forms from the same pictures and compares everything.
void expectSameDecoding(const Forms& forms, const std::vector<uint8_t>& chunk, uint32_t width, uint32_t height,
                        const std::vector<uint16_t>& current, const std::vector<uint16_t>& previous,
                        const std::string& what) {
  const RefOffsetTable refs = test::refsFor(forms.container, width);
  for (int rgb555 = 0; rgb555 <= 1; ++rgb555) {
    std::vector<uint16_t> fastCurrent = current, plainCurrent = current;
    const CodecPictures fastPictures{fastCurrent.data(), previous.data(), width, height};
    const CodecPictures plainPictures{plainCurrent.data(), previous.data(), width, height};
    const std::size_t fast = forms.fast(chunk.data(), chunk.size(), fastPictures, refs, test::layoutLut(rgb555));
    const std::size_t plain = forms.plain(chunk.data(), chunk.size(), plainPictures, refs, test::layoutLut(rgb555));
    ASSERT_EQ(fast, plain) << forms.name << " " << what << " rgb555 " << rgb555;
    for (std::size_t p = 0; p < plainCurrent.size(); ++p) {
      ASSERT_EQ(fastCurrent[p], plainCurrent[p]) << forms.name << " " << what << " rgb555 " << rgb555 << " pixel " << p;
    }
  }
}

struct PictureSize {
  uint32_t width, height;
};

// Around the block size and the reach of the copy codes, odd counts, one row, one column.
const PictureSize kSizes[] = {{128, 120}, {33, 7}, {16, 10}, {17, 3}, {40, 1}, {1, 40}, {2, 3}, {3, 3}, {64, 2}};

TEST(DecoderForms, CodedPicturesWholeCutAndDamaged) {
  std::mt19937 random(16);
  for (const Forms& forms : kForms) {
    for (const PictureSize& size : kSizes) {
      const std::size_t pixels = std::size_t{size.width} * size.height;
      for (uint32_t frame = 1; frame < 4; ++frame) {
        std::vector<uint16_t> before = test::testPattern(size.width, size.height, frame - 1);
        if (forms.coding == test::TestCoding::Lub) before = test::lubPicture(before);
        const std::vector<uint16_t> now = test::testPattern(size.width, size.height, frame);
        std::vector<uint8_t> chunk;
        if (forms.coding == test::TestCoding::Nibble) chunk = test::encodeNibble(now, before, size.width, size.height);
        if (forms.coding == test::TestCoding::Run) chunk = test::encodeRun(now, before, size.width, size.height);
        if (forms.coding == test::TestCoding::Lub) chunk = test::encodeLub(now, before, size.width, size.height);
        const std::vector<uint16_t> previous = test::displayPicture(before, 0);
        const std::vector<uint16_t> current = randomPixels(pixels, random);
        const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height);
        expectSameDecoding(forms, chunk, size.width, size.height, current, previous, what + " whole");
        for (int round = 0; round < 12; ++round) {
          // Cut anywhere, in a buffer of exactly the cut length.
          const std::size_t cut = chunk.empty() ? 0 : random() % chunk.size();
          const std::vector<uint8_t> shorter(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(cut));
          expectSameDecoding(forms, shorter, size.width, size.height, current, previous,
                             what + " cut to " + std::to_string(cut));
          // A few bytes changed (codes, counts, literals, end marks).
          std::vector<uint8_t> damaged = chunk;
          for (int b = 0; b < 3 && !damaged.empty(); ++b) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
          expectSameDecoding(forms, damaged, size.width, size.height, current, previous, what + " damaged");
        }
      }
    }
  }
}

// Random chunks of the codes that matter most to the block forms: mostly one code at a
// time in long stretches, literals between them, now and then any code.
std::vector<uint8_t> randomChunk(const Forms& forms, std::size_t pixels, std::mt19937& random) {
  const unsigned favourites[] = {0, 5, 15, 12, 14, 6, 13};
  auto pick = [&]() -> unsigned {
    return random() % 8 == 0 ? random() % 16 : favourites[random() % std::size(favourites)];
  };
  std::vector<uint8_t> chunk;
  std::size_t literals = 0;
  if (forms.coding == test::TestCoding::Nibble) {
    chunk.assign(4, 0);
    unsigned code = pick();
    for (std::size_t p = 0; p + 1 < pixels + 2; p += 2) {
      unsigned byte = 0;
      for (int half = 0; half < 2; ++half) {
        if (random() % 6 == 0) code = pick();
        const unsigned nibble = random() % 4 == 0 ? 0 : code;
        literals += nibble == 0;
        byte = (byte << 4) | nibble;
      }
      chunk.push_back(static_cast<uint8_t>(byte));
    }
  } else if (forms.coding == test::TestCoding::Run) {
    std::vector<uint8_t> ops;
    for (std::size_t p = 0; p < pixels + 8;) {
      const unsigned code = pick() == 0 || random() % 3 == 0 ? 0 : pick();
      const unsigned count = random() % 2 == 0 ? random() % 16 : random() % 3;
      ops.push_back(static_cast<uint8_t>((code << 4) | count));
      if (code == 0) literals += count + 1;
      p += count + 1;
    }
    test::appendU32(chunk, static_cast<uint32_t>(ops.size()));
    chunk.insert(chunk.end(), ops.begin(), ops.end());
  } else {
    for (std::size_t p = 0; p < pixels + 8;) {
      const unsigned first = pick(), second = pick();
      chunk.push_back(static_cast<uint8_t>((first << 4) | second));
      ++p;
      if (first == 13 || second == 13) {
        const std::size_t run = random() % 3 == 0 ? random() % 40 : random() % 4;
        for (std::size_t j = 0; j <= run; ++j) {
          const uint16_t v = static_cast<uint16_t>((random() & ~0x100u) | (j == run ? 0x100 : 0));
          test::appendLiteral(chunk, v);
        }
        p += run + 1;
      }
    }
    if (random() % 2 == 0) chunk.push_back(0xE0);
  }
  for (std::size_t j = 0; j < literals + random() % 8; ++j) test::appendLiteral(chunk, static_cast<uint16_t>(random()));
  return chunk;
}

TEST(DecoderForms, RandomChunksOfLongStretchesAndLiterals) {
  std::mt19937 random(1616);
  for (const Forms& forms : kForms) {
    for (const PictureSize& size : kSizes) {
      const std::size_t pixels = std::size_t{size.width} * size.height;
      for (int round = 0; round < 20; ++round) {
        const std::vector<uint8_t> chunk = randomChunk(forms, pixels, random);
        const std::vector<uint16_t> current = randomPixels(pixels, random);
        // A previous picture of flat stretches too, so that fills and copies meet equal pixels.
        std::vector<uint16_t> previous = randomPixels(pixels, random);
        for (std::size_t p = 1; p < pixels; ++p) {
          if (random() % 4 != 0) previous[p] = previous[p - 1];
        }
        const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height) + " round " +
                                 std::to_string(round);
        expectSameDecoding(forms, chunk, size.width, size.height, current, previous, what);
        const std::size_t cut = random() % (chunk.size() + 1);
        expectSameDecoding(forms, std::vector<uint8_t>(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(cut)),
                           size.width, size.height, current, previous, what + " cut");
      }
    }
  }
}

// Every code byte after each number of copy pairs in front of it (0 to 8, within one
// group of eight bytes and past it), in the middle of a picture, then a literal with and
// without the run's end mark, in whole chunks and in chunks cut right after the code byte
// and inside the literal: runs first or second in the byte, end codes, runs longer than
// one pixel, copies of the pixel just written.
// One random chunk of a picture large enough for every way through the block forms
// (the edges, groups of opcodes, the end of the chunk's literals and codes), cut at every
// length: wherever the chunk ends, the forms stop at the same pixel with the same picture.
// A run chunk also with every opcode count.
TEST(DecoderForms, EveryCutOfOneChunk) {
  constexpr uint32_t kWidth = 32, kHeight = 20;
  std::mt19937 random(2424);
  for (const Forms& forms : kForms) {
    const std::vector<uint8_t> chunk = randomChunk(forms, kWidth * kHeight, random);
    const std::vector<uint16_t> current = randomPixels(kWidth * kHeight, random);
    const std::vector<uint16_t> previous = randomPixels(kWidth * kHeight, random);
    for (std::size_t cut = 0; cut <= chunk.size(); ++cut) {
      expectSameDecoding(forms, std::vector<uint8_t>(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(cut)),
                         kWidth, kHeight, current, previous, "cut to " + std::to_string(cut));
    }
    if (forms.coding != test::TestCoding::Run) continue;
    // Every opcode count in front of the same bytes: the opcodes end early with many
    // literal bytes behind them (the opcodes left over read as literals).
    for (uint32_t count = 0; count + 4 <= chunk.size(); ++count) {
      std::vector<uint8_t> fewer = chunk;
      for (int b = 0; b < 4; ++b) fewer[b] = static_cast<uint8_t>(count >> (24 - 8 * b));
      expectSameDecoding(forms, fewer, kWidth, kHeight, current, previous, "opcodes " + std::to_string(count));
    }
  }
}

TEST(DecoderForms, LubEveryCodeByteAfterEachNumberOfPairs) {
  const Forms& lub = kForms[2];
  constexpr uint32_t kWidth = 16, kHeight = 8;
  const unsigned copyCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15};
  std::mt19937 random(1314);
  const std::vector<uint16_t> previous = randomPixels(kWidth * kHeight, random);
  for (unsigned pairs = 0; pairs <= 8; ++pairs) {
    for (unsigned code = 0; code < 256; ++code) {
      for (int marked = 0; marked <= 1; ++marked) {
        std::vector<uint8_t> chunk(20, 0x66);  // 40 pixels in: past the reach of the copies
        for (unsigned p = 0; p < pairs; ++p) {
          chunk.push_back(static_cast<uint8_t>((copyCodes[random() % 14] << 4) | copyCodes[random() % 14]));
        }
        const std::size_t at = chunk.size();
        chunk.push_back(static_cast<uint8_t>(code));
        test::appendLiteral(chunk, static_cast<uint16_t>((random() & ~0x100u) | (marked ? 0x100 : 0)));
        test::appendLiteral(chunk, static_cast<uint16_t>(random() | 0x100));
        chunk.insert(chunk.end(), 8, 0x56);
        chunk.push_back(0xE0);
        const std::vector<uint16_t> current = randomPixels(kWidth * kHeight, random);
        const std::string what = std::to_string(pairs) + " pairs, code " + std::to_string(code) +
                                 (marked ? ", one-pixel run" : "");
        expectSameDecoding(lub, chunk, kWidth, kHeight, current, previous, what);
        for (std::size_t cut : {at + 1, at + 2}) {
          expectSameDecoding(lub, std::vector<uint8_t>(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(cut)),
                             kWidth, kHeight, current, previous, what + " cut to " + std::to_string(cut));
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvel

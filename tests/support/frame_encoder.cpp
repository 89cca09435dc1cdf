/*
 * Encodes pictures by predicting the decoder: a Model looks up the pixel a copy code would fetch,
 * firstCopy picks a code whose pixel already has the wanted value, and what no code can supply
 * becomes a literal. encodeTestMovie drives this over testPattern frames and keeps the expected
 * pictures beside the chunks. The previous picture given to an encoder must be exactly what the
 * decoder holds then, or copies fetch wrong values.
 */
#include "frame_encoder.h"

#include <algorithm>
#include <cstddef>

#include "codec/pixel_lut.h"
#include "codec/ref_offsets.h"

namespace korvel::test {

namespace {

void appendPixel(std::vector<uint8_t>& out, uint16_t p) {
  out.push_back(static_cast<uint8_t>(p >> 8));
  out.push_back(static_cast<uint8_t>(p & 0xFF));
}

// The decoder's view while a picture is encoded: pixels before `pos` of the current
// picture already hold their target values.
struct Model {
  // Both pictures are held by reference and must outlive the model.
  const std::vector<uint16_t>& picture;
  const std::vector<uint16_t>& previous;
  RefOffsetTable refs;
  int64_t pixels;

  // The offset is added to the linear pixel index, so a copy can reach across row ends. An index
  // before the first or past the last pixel gives 0, which lets a black pixel be copied from
  // outside the picture.
  uint16_t named(int64_t pos, unsigned code) const {
    const int64_t at = pos + refs.offset[code];
    if (at < 0 || at >= pixels) return 0;
    return refs.current[code] ? picture[at] : previous[at];
  }
  bool copies(int64_t pos, unsigned code) const { return named(pos, code) == picture[pos]; }
};

Model makeModel(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& previous,
                ContainerKind container, uint32_t width, uint32_t height) {
  Model m{picture, previous, {}, static_cast<int64_t>(width) * height};
  buildRefOffsets(m.refs, container, width);
  return m;
}

// The order of codes decides which one is used when several fit; -1 means the pixel needs a
// literal.
int firstCopy(const Model& m, int64_t pos, const unsigned* codes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (m.copies(pos, codes[i])) return static_cast<int>(codes[i]);
  }
  return -1;
}

// Code 0 is absent because the nibble and run codings mark literals with it.
const unsigned kQemCopies[] = {5, 15, 12, 4, 6, 2, 8, 1, 3, 7, 9, 10, 11, 13, 14};
// 13 and 14 are absent because they mark a literal run and the end of the chunk; 0 is an ordinary
// copy here.
const unsigned kLubCopies[] = {6, 5, 2, 7, 0, 1, 3, 4, 8, 9, 10, 11, 12, 15};

}  // namespace

std::vector<uint16_t> testPattern(uint32_t width, uint32_t height, uint32_t frame) {
  std::vector<uint16_t> p(static_cast<std::size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t v;
      // The shift wraps at the width: with width 16, frame 17 shifts by 1 and the square covers
      // columns 3 to 8. Near the right edge the square is cut off.
      const uint32_t sx = x - frame % width;
      if (frame == 0 && y + 2 >= height) {
        v = 0;  // black rows, copied from a black previous picture
      } else if (x >= frame % width && sx >= 2 && sx < 8 && y >= 2 && y < 8) {
        v = 0x8421u * (sx + 3 * y) + 0x1357u;  // the moving square
      } else if (y % 4 == 0) {
        v = 0x0841u * (frame + y) + 0x2222u;  // a flat row
      } else if ((x * 7 + y * 13 + frame * 5) % 11 == 0) {
        v = (x * 2654435761u) ^ (y * 40503u) ^ (frame * 977u);  // changes every frame
      } else {
        v = (x * 0x0843u + y * 0x1111u) ^ 0x0C30u;  // static gradient
      }
      p[static_cast<std::size_t>(y) * width + x] = static_cast<uint16_t>(v);
    }
  }
  return p;
}

std::vector<uint8_t> encodeRaw(const std::vector<uint16_t>& picture) {
  std::vector<uint8_t> out;
  out.reserve(picture.size() * 2);
  for (uint16_t p : picture) appendPixel(out, p);
  return out;
}

// The chunk is four zero bytes, one byte per pixel pair, then the literals in pixel order. Codes
// go out in pairs, so the pixel count must be even. The first pixel takes the high nibble: a copy
// by code 5 and then a literal give 0x50 and two literal bytes.
std::vector<uint8_t> encodeNibble(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& previous,
                                  uint32_t width, uint32_t height) {
  const Model m = makeModel(picture, previous, QEM, width, height);
  std::vector<uint8_t> out(4, 0);
  std::vector<uint8_t> literals;
  const int64_t pairs = m.pixels / 2;
  for (int64_t i = 0; i < pairs; ++i) {
    unsigned byte = 0;
    for (int half = 0; half < 2; ++half) {
      const int64_t pos = 2 * i + half;
      int code = firstCopy(m, pos, kQemCopies, std::size(kQemCopies));
      if (code < 0) {
        code = 0;
        appendPixel(literals, picture[pos]);
      }
      byte = (byte << 4) | static_cast<unsigned>(code);
    }
    out.push_back(static_cast<uint8_t>(byte));
  }
  out.insert(out.end(), literals.begin(), literals.end());
  return out;
}

std::vector<uint8_t> encodeRun(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& previous,
                               uint32_t width, uint32_t height) {
  const Model m = makeModel(picture, previous, QEM, width, height);
  std::vector<uint8_t> ops;
  std::vector<uint8_t> literals;
  int64_t pos = 0;
  while (pos < m.pixels) {
    // The copy code that repeats for the most pixels from here.
    int bestCode = -1;
    int64_t bestLength = 0;
    for (unsigned code : kQemCopies) {
      int64_t n = 0;
      while (n < 16 && pos + n < m.pixels && m.copies(pos + n, code)) ++n;
      // Strictly longer, so on a tie the code earlier in kQemCopies stays.
      if (n > bestLength) {
        bestLength = n;
        bestCode = static_cast<int>(code);
      }
    }
    if (bestCode >= 0) {
      // The length is stored less one, so 1 to 16 pixels fit the low nibble: code 5 for 16 pixels
      // is 0x5F, and three literals below are 0x02.
      ops.push_back(static_cast<uint8_t>((bestCode << 4) | (bestLength - 1)));
      pos += bestLength;
      continue;
    }
    int64_t n = 0;
    // The search above already failed at pos, so the first pixel is taken without another lookup.
    // That keeps n at 1 or more, and n - 1 cannot go negative.
    while (n < 16 && pos + n < m.pixels &&
           (n == 0 || firstCopy(m, pos + n, kQemCopies, std::size(kQemCopies)) < 0)) {
      appendPixel(literals, picture[pos + n]);
      ++n;
    }
    ops.push_back(static_cast<uint8_t>(n - 1));
    pos += n;
  }
  std::vector<uint8_t> out;
  const uint32_t count = static_cast<uint32_t>(ops.size());
  // Counts ops, not pixels, high byte first: 300 ops give 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(count >> shift));
  out.insert(out.end(), ops.begin(), ops.end());
  out.insert(out.end(), literals.begin(), literals.end());
  return out;
}

std::vector<uint16_t> lubPicture(std::vector<uint16_t> picture) {
  for (uint16_t& p : picture) p = static_cast<uint16_t>(p & ~1u);
  return picture;
}

std::vector<uint8_t> encodeLub(const std::vector<uint16_t>& source, const std::vector<uint16_t>& previous,
                               uint32_t width, uint32_t height) {
  const std::vector<uint16_t> picture = lubPicture(source);
  // Matching uses values with bit 0 clear, so a previous pixel with bit 0 set is never copied.
  const Model m = makeModel(picture, previous, LUB, width, height);
  // Nibbles in order, with each literal run's pixels after its 13.
  struct Token {
    unsigned nibble;
    std::vector<uint16_t> run;
  };
  std::vector<Token> tokens;
  int64_t pos = 0;
  while (pos < m.pixels) {
    const int code = firstCopy(m, pos, kLubCopies, std::size(kLubCopies));
    if (code >= 0) {
      tokens.push_back({static_cast<unsigned>(code), {}});
      ++pos;
      continue;
    }
    Token run{13, {}};
    while (pos < m.pixels && (run.run.empty() || firstCopy(m, pos, kLubCopies, std::size(kLubCopies)) < 0)) {
      run.run.push_back(picture[pos]);
      ++pos;
    }
    tokens.push_back(run);
  }
  tokens.push_back({14, {}});

  std::vector<uint8_t> out;
  auto appendRun = [&out](const std::vector<uint16_t>& run) {
    for (std::size_t i = 0; i < run.size(); ++i) {
      // Only the last pixel gets bit 0: a run of 0x1234, 0x5678 is written as 12 34 56 79.
      appendPixel(out, static_cast<uint16_t>(run[i] | (i + 1 == run.size() ? 1 : 0)));
    }
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& first = tokens[i];
    // A run's pixels start on a byte boundary, so a marker in the high nibble leaves the low one
    // 0. Codes 6, 13 with the pixel 0x1234, and 14 become 6D 12 35 E0.
    if (first.nibble == 13 || first.nibble == 14) {
      out.push_back(static_cast<uint8_t>(first.nibble << 4));
      if (first.nibble == 14) break;
      appendRun(first.run);
      continue;
    }
    const Token& second = tokens[++i];  // the end token always follows
    out.push_back(static_cast<uint8_t>((first.nibble << 4) | second.nibble));
    if (second.nibble == 14) break;
    if (second.nibble == 13) appendRun(second.run);
  }
  return out;
}

std::vector<uint16_t> displayPicture(const std::vector<uint16_t>& picture, int rgb555) {
  static PixelLut lut;
  buildPixelLut(lut, rgb555);
  std::vector<uint16_t> out(picture.size());
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const uint16_t p = picture[i];
    // The table is indexed by the pixel with its bytes swapped: 0x1234 looks up entry 0x3412.
    out[i] = lut.entries[(p >> 8) | ((p & 0xFF) << 8)];
  }
  return out;
}

EncodedMovie encodeTestMovie(TestCoding coding, uint32_t width, uint32_t height, uint32_t frameCount) {
  EncodedMovie movie;
  movie.info.container = coding == TestCoding::Lub ? LUB : QEM;
  movie.info.width = width;
  movie.info.height = height;
  movie.info.wideSource = 1;
  // Nibble and run frames share codec 1; their chunks differ from the first four bytes, zeros
  // against an op count.
  movie.info.codec = coding == TestCoding::Raw ? 0 : (coding == TestCoding::Lub ? 16 : 1);
  movie.info.timeBase = 60;
  movie.info.framePeriod = 1;
  movie.info.frameCount = frameCount;
  movie.preview = testPattern(width, height, 1000);
  movie.previewChunk = encodeRaw(movie.preview);
  std::vector<uint16_t> previous(static_cast<std::size_t>(width) * height, 0);
  for (uint32_t f = 0; f < frameCount; ++f) {
    std::vector<uint16_t> picture = testPattern(width, height, f);
    switch (coding) {
      case TestCoding::Raw:
        movie.chunks.push_back(encodeRaw(picture));
        break;
      case TestCoding::Nibble:
        movie.chunks.push_back(encodeNibble(picture, previous, width, height));
        break;
      case TestCoding::Run:
        movie.chunks.push_back(encodeRun(picture, previous, width, height));
        break;
      case TestCoding::Lub:
        // Cleared before the frame is stored, so frames and previous hold what the decoder gives
        // back, not what was drawn.
        picture = lubPicture(picture);
        movie.chunks.push_back(encodeLub(picture, previous, width, height));
        break;
    }
    movie.frames.push_back(picture);
    previous = picture;
  }
  return movie;
}

}  // namespace korvel::test

// The LUB codec: code bytes of two copy codes, literal runs between them, an end code.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/frame_codecs.h"
#include "codec/pixel_blocks.h"

namespace korvel {

namespace {
constexpr unsigned kLiteralRun = 13;
constexpr unsigned kEnd = 14;
constexpr uint32_t kRunEndMark = 0x100;  // bit 0 of a literal's second byte

// Where decoding stands: the next code byte and the next pixel.
struct LubPlace {
  std::size_t i = 0;
  std::size_t pos = 0;
};

// The plain form's pieces: copies near the picture's edges go through referencedPixel,
// literals through the table.
struct LubByTable {
  const uint8_t* chunk;
  std::size_t length;
  uint16_t* out;
  const CopySources& sources;
  const RefOffsetTable& refs;
  CopyPaths paths;
  const uint16_t* table;
  std::size_t reach, safeEnd;

  LubByTable(const uint8_t* c, std::size_t n, uint16_t* target, const CopySources& s, const RefOffsetTable& r,
             const uint16_t* t)
      : chunk(c), length(n), out(target), sources(s), refs(r), paths(copyPathsFor(r, s)), table(t) {
    reach = static_cast<std::size_t>(r.reach);
    safeEnd = s.pixelCount >= 2 + reach ? s.pixelCount - 2 - reach : 0;
  }

  // Literal run at p: as many pixels as the chunk and the picture still hold, up to the
  // one that carries the end mark. False when the chunk or the picture ended inside it.
  bool run(LubPlace& p) const {
    const std::size_t limit = std::min((length - p.i) / 2, sources.pixelCount - p.pos);
    std::size_t j = 0;
    bool marked = false;
    for (; j < limit; ++j) {
      const uint32_t index = storedPixelIndex(chunk + p.i + 2 * j);
      out[p.pos + j] = table[index & ~kRunEndMark];
      if (index & kRunEndMark) {
        marked = true;
        ++j;
        break;
      }
    }
    p.i += 2 * j;
    p.pos += j;
    return marked;
  }

  // Whether what code writes at pos (and pos + 1) is inside the picture and so are the
  // pixels its copies name: near the picture's edges, most code bytes may still be
  // decoded without a check per pixel. A run or an end code first needs no check.
  bool copiesInside(unsigned code, std::size_t pos) const {
    const std::size_t pixels = sources.pixelCount;
    const unsigned first = code >> 4;
    if (first == kLiteralRun || first == kEnd) return true;  // the second nibble is not read
    const uint64_t from = static_cast<uint64_t>(static_cast<int64_t>(pos) + refs.offset[first]);
    const uint64_t next = static_cast<uint64_t>(static_cast<int64_t>(pos) + 1 + refs.offset[code & 15]);
    return from < pixels && next < pixels && pos + 1 < pixels;
  }

  // One code byte at p; false when the picture ends with it.
  bool step(LubPlace& p) const {
    const std::size_t pixels = sources.pixelCount;
    const unsigned code = chunk[p.i++];
    const unsigned first = code >> 4;
    const unsigned second = code & 15;
    if (first == kEnd) return false;
    if (first != kLiteralRun) {
      const bool safe = p.pos >= reach && p.pos <= safeEnd;
      out[p.pos] = safe ? paths.from[first][static_cast<int64_t>(p.pos) + paths.step[first]]
                        : referencedPixel(refs, sources, p.pos, first);
      ++p.pos;
      if (second == kEnd || p.pos == pixels) return false;
      if (second != kLiteralRun) {
        out[p.pos] = safe ? paths.from[second][static_cast<int64_t>(p.pos) + paths.step[second]]
                          : referencedPixel(refs, sources, p.pos, second);
        ++p.pos;
        return true;
      }
    }
    return run(p);
  }
};

// Per code byte, the distances in bytes from the pixels its two copies write to the pixels
// they copy (numbers: the sum wraps around to the source's address), so that a copy is one
// load of the distance and one of the pixel.
struct PairSteps {
  uintptr_t first[256];
  uintptr_t second[256];

  PairSteps(const BlockCopies& copies, const uint16_t* out) {
    uintptr_t code[16];
    for (unsigned k = 0; k < 16; ++k) code[k] = copies.base[k] - reinterpret_cast<uintptr_t>(out);
    for (unsigned b = 0; b < 256; ++b) {
      first[b] = code[b >> 4];
      second[b] = code[b & 15];
    }
  }
};

inline uint16_t pixelAt(const uint16_t* d, uintptr_t step) {
  return *reinterpret_cast<const uint16_t*>(reinterpret_cast<uintptr_t>(d) + step);
}

// count code bytes of two copies each, the first in the low byte of codes, written at d
// one pixel after the other: a copy of the pixel just written reads it back.
inline void copyPairs(uint64_t codes, std::size_t count, uint16_t* d, const PairSteps& steps) {
  for (const uint16_t* end = d + 2 * count; d != end; codes >>= 8, d += 2) {
    const std::size_t code = codes & 0xFF;
    d[0] = pixelAt(d, steps.first[code]);
    d[1] = pixelAt(d + 1, steps.second[code]);
  }
}

// Eight code bytes read as one little-endian word: bit 2 of each nibble that is 13 or 14
// (bits 3 and 2 set, bits 1 and 0 different), no other bit. Four steps deep: the mark
// leads to the next code byte, so each step delays the decoding.
inline uint64_t runOrEndNibbles(uint64_t v) {
  const uint64_t half = v >> 1;
  return (v & half & 0x4444444444444444ull) & ((v ^ half) << 2);
}

// Per code byte, whether it starts a run of one pixel as the fast loop takes it: bit 0
// when it is a literal run (13 first; the second nibble is then ignored) or a copy and a
// literal run, and above it the pixels the byte and its literal write (1 or 2).
struct OneLiteralKinds {
  uint8_t kind[256];
  constexpr OneLiteralKinds() : kind() {
    for (unsigned code = 0; code < 256; ++code) {
      const unsigned first = code >> 4, second = code & 15;
      const bool runFirst = first == kLiteralRun;
      const bool copyThenRun = first != kLiteralRun && first != kEnd && second == kLiteralRun;
      kind[code] = static_cast<uint8_t>((runFirst || copyThenRun ? 1 : 0) | (runFirst ? 2 : 4));
    }
  }
};
constexpr OneLiteralKinds kOneLiteral;

// The block form. On the benchmark frame (about 2,100 runs of one pixel, each after one
// or three copy pairs) it runs 187,000 instructions a frame at close to four a cycle on a
// four-wide core; leaving out the writes of the pairs in front of the runs (half of the
// pixels) saves a tenth of its time, so what remains is the work per run. Measured against
// it and not taken (fastest of 3,000 frames, ns per pixel, in alternating runs; this form
// 1.58-1.68):
// - the places of the runs' code bytes found first, 64 code bytes at a time, as a bit mask
//   (the marks by SSE2, a few settling rounds for marks inside literals), then the pairs
//   and runs decoded from the mask: 1.57-1.98, 183,000 instructions;
// - the same with four pairs written for up to three (the pixels past the run written
//   ahead, the ones covered first kept in a ring and put back where decoding stops):
//   2.1-2.3; four pairs written ahead in this loop: 1.76-1.79, 210,000 instructions
//   (three more stores a run, at one store a cycle);
// - one path per count of pairs (a switch: the next code byte's place from the branch
//   taken): 1.86; a jump into eight pairs written out: 1.88.
template <int Layout>
std::size_t decodeLubFast(const LubByTable& plain, const BlockCopies& copies) {
  const uint8_t* chunk = plain.chunk;
  const std::size_t length = plain.length;
  uint16_t* out = plain.out;
  const std::size_t pixels = plain.sources.pixelCount;
  const std::size_t reach = plain.reach;
  const PairSteps steps(copies, out);
  const ByteConversion& bytes = byteConversion<Layout>();
  // Code bytes whose two copies land inside the picture: pos from reach to safeEnd.
  const std::size_t safeEnd = plain.safeEnd;
  const std::size_t blockEnd = pixels >= reach + kBlockPixels ? pixels - reach - kBlockPixels : 0;
  const uint64_t allLast = copies.lastCode < 16 ? 0x1111111111111111ull * copies.lastCode : ~0ull;

  // Where decoding stands, in locals: the block stores may alias anything in memory.
  std::size_t i = 0, pos = 0;
  // Code bytes at pos = fastStart + 0 ... fastStart + fastSpan have both copies inside the
  // picture: one unsigned comparison (a position before fastStart wraps around).
  const bool anyFast = safeEnd >= reach;
  const std::size_t fastStart = anyFast ? reach : SIZE_MAX;
  const std::size_t fastSpan = anyFast ? safeEnd - reach : 0;
  // Groups of eight code bytes start at pos = fastStart ... fastStart + groupSpan, where
  // 16 pixels and their sources fit, and at i up to groupLast, where the chunk holds the
  // eight bytes and a literal after any of them.
  const std::size_t groupSpan = anyFast && blockEnd >= reach ? blockEnd - reach : SIZE_MAX;
  const std::size_t groupLast = length >= 10 ? length - 10 : 0;
  const bool anyGroup = anyFast && blockEnd >= reach && length >= 10;
  const uint8_t* const groupEndByte = chunk + groupLast;
  const uint16_t* const groupEndPixel = out + (anyGroup ? reach + groupSpan : 0);
  while (i < length && pos < pixels) {
    if (anyGroup && pos - fastStart <= groupSpan && i <= groupLast) {
      // Groups of eight code bytes, one after the other while they stay in the zone; the
      // loop ends early at a byte with an end code or a run longer than one pixel, which
      // the code below decodes.
      const uint8_t* c = chunk + i;
      uint16_t* d = out + pos;
      bool special = false;
      do {
        uint64_t codes;
        std::memcpy(&codes, c, 8);
        const uint64_t marks = runOrEndNibbles(codes);
        if (marks == 0) {
          // Eight code bytes of two copies each.
          const unsigned first = static_cast<unsigned>(codes >> 4) & 15;
          if (codes == allLast) {
            fillBlock(d, d[-1]);
          } else if (codes == 0x1111111111111111ull * first && copies.block[first]) {
            copyBlock(d, copies.at(first, static_cast<std::size_t>(d - out)));
          } else {
            copyPairs(codes, 8, d, steps);
          }
          c += 8;
          d += kBlockPixels;
          continue;
        }
        // The pairs in front, then the byte with the run or the end (which stays within
        // safeEnd, since blockEnd + 14 is safeEnd).
        const unsigned shift = static_cast<unsigned>(std::countr_zero(marks)) & ~7u;
        copyPairs(codes, shift / 8, d, steps);
        c += shift / 8;
        d += shift / 4;
        const unsigned code = static_cast<unsigned>(codes >> shift) & 0xFF;
        const unsigned kind = kOneLiteral.kind[code];
        if ((kind & c[2] & 1) == 0) {
          special = true;
          break;
        }
        // A run of one pixel, after a copy or alone: the literal goes to d[1] or d[0],
        // and d[0] is the copy or the literal, without a branch.
        const std::size_t advance = kind >> 1;  // 1 or 2 pixels
        const uint16_t literal = bytes.first[c[1]] | bytes.second[c[2]];
        const uint16_t copied = pixelAt(d, steps.first[code]);
        d[0] = advance == 1 ? literal : copied;
        d[advance - 1] = literal;
        d += advance;
        c += 3;
      } while (c <= groupEndByte && d <= groupEndPixel);
      i = static_cast<std::size_t>(c - chunk);
      pos = static_cast<std::size_t>(d - out);
      if (!special) continue;
    } else if (pos - fastStart > fastSpan && !plain.copiesInside(chunk[i], pos)) {
      LubPlace p{i, pos};
      const bool more = plain.step(p);
      i = p.i;
      pos = p.pos;
      if (!more) break;
      continue;
    }
    const unsigned code = chunk[i];
    const unsigned first = code >> 4;
    const unsigned second = code & 15;
    if (first != kLiteralRun && first != kEnd && second != kLiteralRun && second != kEnd) {
      copyPairs(code, 1, out + pos, steps);
      ++i;
      pos += 2;
      continue;
    }
    if (first == kEnd) break;
    if (first != kLiteralRun) {
      out[pos] = pixelAt(out + pos, steps.first[code]);
      ++pos;
      if (second == kEnd) break;
    }
    ++i;
    // A literal run; a run of one pixel (its first word carries the end mark) is the
    // commonest by far.
    if (length - i >= 2) {
      uint16_t word;
      std::memcpy(&word, chunk + i, 2);
      if (word & kRunEndMark) {
        out[pos++] = convertWord<Layout>(word & ~kRunEndMark);
        i += 2;
        continue;
      }
    }
    // Longer runs: find the end mark four words at a time, then convert the run.
    const std::size_t limit = std::min((length - i) / 2, pixels - pos);
    std::size_t j = 0;
    bool marked = false;
    for (; j + 4 <= limit; j += 4) {
      uint64_t words;
      std::memcpy(&words, chunk + i + 2 * j, 8);
      const uint64_t marks = words & 0x0100010001000100ull;
      if (marks != 0) {
        j += static_cast<std::size_t>(std::countr_zero(marks)) / 16 + 1;
        marked = true;
        break;
      }
    }
    if (!marked) {
      for (; j < limit; ++j) {
        if (storedPixelIndex(chunk + i + 2 * j) & kRunEndMark) {
          ++j;
          marked = true;
          break;
        }
      }
    }
    uint16_t* d = out + pos;
    const uint8_t* in = chunk + i;
    for (std::size_t k = 0; k < j; ++k) d[k] = convertWord<Layout>(storedPixelIndex(in + 2 * k) & ~kRunEndMark);
    i += 2 * j;
    pos += j;
    if (!marked) break;  // the chunk or the picture ended inside the run
  }
  return pos;
}

}  // namespace

std::size_t decodeLubFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                  const RefOffsetTable& refs, const PixelLut& lut) {
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  const LubByTable plain(chunk, length, pictures.current, sources, refs, lut.entries);
  LubPlace p;
  while (p.i < length && p.pos < pixels) {
    if (!plain.step(p)) break;
  }
  return p.pos;
}

std::size_t decodeLubFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut) {
  if (!fastFormFits(pictures, refs, lut)) return decodeLubFrameByTable(chunk, length, pictures, refs, lut);
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  const LubByTable plain(chunk, length, pictures.current, sources, refs, lut.entries);
  const BlockCopies copies = blockCopiesFor(refs, sources, false);
  return lut.layout == 0 ? decodeLubFast<0>(plain, copies) : decodeLubFast<1>(plain, copies);
}

}  // namespace korvel

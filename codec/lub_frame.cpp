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

// count code bytes of two copies each at pos (d = out + pos), one pixel after the other:
// a copy of the pixel just written reads it back.
inline void copyPairs(const uint8_t* codes, std::size_t count, std::size_t pos, uint16_t* d,
                      const BlockCopies& copies) {
  for (std::size_t b = 0; b < count; ++b) {
    d[2 * b] = copies.pixel(codes[b] >> 4, pos + 2 * b);
    d[2 * b + 1] = copies.pixel(codes[b] & 15, pos + 2 * b + 1);
  }
}

template <int Layout>
std::size_t decodeLubFast(const LubByTable& plain, const BlockCopies& copies) {
  const uint8_t* chunk = plain.chunk;
  const std::size_t length = plain.length;
  uint16_t* out = plain.out;
  const std::size_t pixels = plain.sources.pixelCount;
  const std::size_t reach = plain.reach;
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
  while (i < length && pos < pixels) {
    if (pos - fastStart > fastSpan) {
      LubPlace p{i, pos};
      const bool more = plain.step(p);
      i = p.i;
      pos = p.pos;
      if (!more) break;
      continue;
    }
    bool special = false;  // the byte at i holds a run or the end
    if (pos <= blockEnd && length - i >= 8) {
      // Eight code bytes at once: how many in front hold two copies each.
      uint64_t codes;
      std::memcpy(&codes, chunk + i, 8);
      const uint64_t marks = zeroNibbles(codes ^ 0xDDDDDDDDDDDDDDDDull) | zeroNibbles(codes ^ 0xEEEEEEEEEEEEEEEEull);
      uint16_t* d = out + pos;
      if (marks == 0) {
        const unsigned first = static_cast<unsigned>(codes >> 4) & 15;
        if (codes == allLast) {
          fillBlock(d, d[-1]);
        } else if (codes == 0x1111111111111111ull * first && copies.block[first]) {
          copyBlock(d, copies.at(first, pos));
        } else {
          copyPairs(chunk + i, 8, pos, d, copies);
        }
        i += 8;
        pos += kBlockPixels;
        continue;
      }
      // The pairs in front, then the byte with the run or the end (pos stays within
      // safeEnd, since blockEnd + 14 is safeEnd).
      const std::size_t pairs = static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      copyPairs(chunk + i, pairs, pos, d, copies);
      i += pairs;
      pos += 2 * pairs;
      special = true;
    }
    const unsigned code = chunk[i];
    const unsigned first = code >> 4;
    const unsigned second = code & 15;
    if (!special && first != kLiteralRun && first != kEnd && second != kLiteralRun && second != kEnd) {
      copyPairs(chunk + i, 1, pos, out + pos, copies);
      ++i;
      pos += 2;
      continue;
    }
    if (first == kEnd) break;
    if (first != kLiteralRun) {
      out[pos] = copies.pixel(first, pos);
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

// The nibble codec: one 4-bit code per pixel, literals after the codes.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"
#include "codec/frame_codecs.h"
#include "codec/pixel_blocks.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && defined(__GNUC__)
#define KORVEL_X86_NIBBLE_BLOCKS 1
#include <immintrin.h>
#endif

namespace korvel {

namespace {

struct NibbleChunk {
  const uint8_t* codes;
  std::size_t codeCount;  // code bytes the chunk holds
  const uint8_t* literal;
  const uint8_t* end;
};

bool openNibbleChunk(const uint8_t* chunk, std::size_t length, std::size_t pixels, NibbleChunk& c) {
  if (length < 4 || pixels == 0) return false;
  const std::size_t codeBytes = pixels / 2;
  c.codes = chunk + 4;
  c.codeCount = std::min(codeBytes, length - 4);
  c.end = chunk + length;
  // Literals start behind the full set of codes; a chunk cut inside the codes has none.
  c.literal = length - 4 >= codeBytes ? c.codes + codeBytes : c.end;
  return true;
}

// Decodes the code byte of the pixels pos and pos + 1 with a table load per literal; the
// pixels written (fewer than 2 when the chunk's literals run out, which ends the picture).
struct NibblePair {
  const CopySources& sources;
  const RefOffsetTable& refs;
  CopyPaths paths;
  const uint16_t* table;
  uint16_t* out;
  std::size_t safeBegin, safeEnd;  // pairs whose every copy lands inside the picture

  NibblePair(uint16_t* target, const CopySources& s, const RefOffsetTable& r, const uint16_t* t)
      : sources(s), refs(r), paths(copyPathsFor(r, s)), table(t), out(target) {
    const std::size_t reach = static_cast<std::size_t>(r.reach);
    safeBegin = reach;
    safeEnd = s.pixelCount >= 2 + reach ? s.pixelCount - 2 - reach : 0;
  }

  std::size_t operator()(unsigned code, std::size_t pos, NibbleChunk& c) const {
    const unsigned first = code >> 4;
    const unsigned second = code & 15;
    const auto& from = paths.from;
    const auto& step = paths.step;
    if (pos >= safeBegin && pos <= safeEnd && c.end - c.literal >= 4) {
      // Both the copy and the literal are loaded and one is kept, without a branch; code
      // 0 (a literal) names the same place in the previous picture, always inside it.
      const uint16_t copied = from[first][static_cast<int64_t>(pos) + step[first]];
      const uint16_t fresh = table[storedPixelIndex(c.literal)];
      out[pos] = first != 0 ? copied : fresh;
      c.literal += first == 0 ? 2 : 0;
      const uint16_t copied2 = from[second][static_cast<int64_t>(pos) + 1 + step[second]];
      const uint16_t fresh2 = table[storedPixelIndex(c.literal)];
      out[pos + 1] = second != 0 ? copied2 : fresh2;
      c.literal += second == 0 ? 2 : 0;
      return 2;
    }
    // Near the picture's edges or the chunk's end.
    const unsigned nibbles[2] = {first, second};
    for (unsigned half = 0; half < 2; ++half) {
      const std::size_t at = pos + half;
      const unsigned k = nibbles[half];
      if (k == 0) {
        if (c.end - c.literal < 2) return half;
        out[at] = table[storedPixelIndex(c.literal)];
        c.literal += 2;
      } else {
        out[at] = referencedPixel(refs, sources, at, k);
      }
    }
    return 2;
  }
};

inline unsigned orOfNibbles(uint64_t v) {
  v |= v >> 32;
  v |= v >> 16;
  v |= v >> 8;
  v |= v >> 4;
  return static_cast<unsigned>(v & 15);
}

// 16 pixels from 8 code bytes at pos, one at a time; window[k] is the block's first
// literal, converted. Last: the block may hold copies of the pixel just written. Returns
// the window index after the block's literals.
template <bool Last>
inline std::size_t nibbleBlock(const uint8_t* codes, std::size_t pos, uint16_t* out, const BlockCopies& copies,
                               const uint16_t* window, std::size_t k) {
  uint16_t* d = out + pos;
  uint32_t last = d[-1];
  auto pixel = [&](unsigned code, std::size_t j) {
    // Masks, not a choice the compiler may turn into a branch: literals and copies
    // alternate unpredictably.
    const uint32_t literal = code == 0;
    const uint32_t isLiteral = 0u - literal;
    uint32_t v = (window[k] & isLiteral) | (copies.pixel(code, pos + j) & ~isLiteral);
    k += literal;
    if constexpr (Last) {
      const uint32_t isLast = copies.isLast[code];
      v = (v & ~isLast) | (last & isLast);
      last = v;
    }
    d[j] = static_cast<uint16_t>(v);
  };
  for (std::size_t b = 0; b < kBlockPixels / 2; ++b) {
    const unsigned code = codes[b];
    pixel(code >> 4, 2 * b);
    pixel(code & 15, 2 * b + 1);
  }
  return k;
}

#ifdef KORVEL_X86_NIBBLE_BLOCKS

// For each pattern of literals among 8 pixels (bit j: pixel j), the byte shuffle that
// moves the next literals into those pixels' places, and how many there are.
struct LiteralSpread {
  uint8_t shuffle[256][16];
  uint8_t count[256];
};

const LiteralSpread& literalSpread() {
  static const LiteralSpread spread = [] {
    LiteralSpread t{};
    for (unsigned m = 0; m < 256; ++m) {
      unsigned n = 0;
      for (unsigned j = 0; j < 8; ++j) {
        const bool literal = (m >> j) & 1;
        t.shuffle[m][2 * j] = literal ? static_cast<uint8_t>(2 * n) : 0x80;
        t.shuffle[m][2 * j + 1] = literal ? static_cast<uint8_t>(2 * n + 1) : 0x80;
        n += literal;
      }
      t.count[m] = static_cast<uint8_t>(n);
    }
    return t;
  }();
  return spread;
}

// The 16 pixels of 8 code bytes that hold only literals and one copy code: the copy's 16
// pixels from copy, the literals (window[k] on) shuffled into their places, each half
// chosen by the code's literal mask, two stores. Returns the window index after them.
__attribute__((target("avx2"))) inline std::size_t spreadLiterals(const uint8_t* codes, uint16_t* d,
                                                                  const uint16_t* copy, const uint16_t* window,
                                                                  std::size_t k, const LiteralSpread& spread) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  // Nibbles in pixel order: a byte's high nibble is its first pixel.
  const __m128i nibbles =
      _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low4), _mm_and_si128(bytes, low4));
  const __m128i literal = _mm_cmpeq_epi8(nibbles, _mm_setzero_si128());
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(literal));
  const unsigned first = mask & 0xFF, second = mask >> 8;
  const __m128i* w = reinterpret_cast<const __m128i*>(window + k);
  const __m128i lits0 =
      _mm_shuffle_epi8(_mm_loadu_si128(w), _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread.shuffle[first])));
  k += spread.count[first];
  const __m128i lits1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window + k)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread.shuffle[second])));
  k += spread.count[second];
  const __m128i copy0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy));
  const __m128i copy1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy + 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(copy0, lits0, _mm_unpacklo_epi8(literal, literal)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8),
                   _mm_blendv_epi8(copy1, lits1, _mm_unpackhi_epi8(literal, literal)));
  return k;
}

#endif

// Wide: the blocks of literals and one copy code are put together in vector registers
// (only in the x86 form, whose wrapper runs it with AVX2 and inlines it whole).
template <int Layout, bool Wide>
std::size_t decodeNibbleFast(NibbleChunk& c, uint16_t* out, const CopySources& sources, const RefOffsetTable& refs,
                             const uint16_t* table) {
  const std::size_t pixels = sources.pixelCount;
  const NibblePair byTable(out, sources, refs, table);
  const std::size_t reach = static_cast<std::size_t>(refs.reach);
  // Blocks of 16 pixels (8 code bytes) whose every source lies inside its picture.
  const std::size_t blockEnd = std::min(2 * c.codeCount, pixels >= reach ? pixels - reach : 0);

  const BlockCopies copies = blockCopiesFor(refs, sources, true);
#ifdef KORVEL_X86_NIBBLE_BLOCKS
  const LiteralSpread& spread = literalSpread();
#endif
  const unsigned lastCode = copies.lastCode;
  const uint64_t allLast = lastCode < 16 ? 0x1111111111111111ull * lastCode : ~0ull;

  // The chunk's places are kept in locals: the block stores may alias anything in memory.
  const uint8_t* const codeBytes = c.codes;
  const std::size_t codeCount = c.codeCount;
  const uint8_t* const end = c.end;
  LiteralWindow window(c.literal);
  // Blocks of any codes start at fastStart + 0 ... fastStart + fastSpan: one unsigned
  // comparison (a position before fastStart wraps around to a large number). Nearer the
  // picture's edges, blocks of literals and one copy code whose 16 sources lie inside the
  // picture (a first source up to lastSource) and blocks repeating the pixel to their
  // left are taken as well, wherever the code bytes hold the whole block.
  const bool anyBlock = blockEnd >= reach + kBlockPixels;
  const std::size_t fastStart = anyBlock ? reach : SIZE_MAX;
  const std::size_t fastSpan = anyBlock ? blockEnd - kBlockPixels - reach : 0;
  const std::size_t codeEnd = std::min(2 * codeCount, pixels);
  const std::size_t lastSource = pixels >= kBlockPixels ? pixels - kBlockPixels : 0;

  // The next literal is window.pixels[k] (chunk byte window.base + 2 k); held of them
  // are converted.
  std::size_t k = 0, held = 0;
  auto holdBlock = [&] {
    if (k + kBlockPixels <= held) return true;
    if (!window.hold(window.base + 2 * k, end, Layout)) return false;
    k = 0;
    held = static_cast<std::size_t>(window.end - window.base) / 2;
    return true;
  };
  std::size_t pos = 0;
  std::size_t i = 0;
  while (i < codeCount) {
    if (pos + kBlockPixels <= codeEnd && holdBlock()) {
      // The codes as read, high nibble first in each byte: what a block holds does not
      // depend on their order.
      uint64_t codes;
      std::memcpy(&codes, codeBytes + i, 8);
      uint16_t* d = out + pos;
      const uint64_t literalBits = zeroNibbles(codes);
      unsigned one = orOfNibbles(codes);  // the one copy code of a block of literals and one code
      if (one == 0) one = 5;  // literals only: any block copy first (5 names the previous picture)
      const uint64_t from = static_cast<uint64_t>(static_cast<int64_t>(pos) + refs.offset[one]);
      std::size_t next = k;
      if (copies.block[one] && from <= lastSource &&
          (literalBits | zeroNibbles(codes ^ (0x1111111111111111ull * one))) == kAllNibbles) {
        // Literals and copies by one code whose source lies wholly before the block or
        // in the previous picture: the copy as a block, then the literals in their places.
#ifdef KORVEL_X86_NIBBLE_BLOCKS
        if constexpr (Wide) {
          next = spreadLiterals(codeBytes + i, d, copies.at(one, pos), window.pixels, k, spread);
        } else
#endif
        {
          copyBlock(d, copies.at(one, pos));
          // Nibbles in pixel order (the high nibble of a byte is its first pixel).
          const uint64_t nibbles = ((codes >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((codes & 0x0F0F0F0F0F0F0F0Full) << 4);
          for (uint64_t bits = zeroNibbles(nibbles); bits != 0; bits &= bits - 1) {
            d[std::countr_zero(bits) / 4] = window.pixels[next++];
          }
        }
      } else if (lastCode < 16 && codes == allLast && pos != 0) {
        fillBlock(d, d[-1]);
      } else if (pos - fastStart > fastSpan) {
        next = SIZE_MAX;  // near an edge, copies from outside the picture: by pairs
      } else if (lastCode < 16 && zeroNibbles(codes ^ allLast) != 0) {
        next = nibbleBlock<true>(codeBytes + i, pos, out, copies, window.pixels, k);
      } else {
        next = nibbleBlock<false>(codeBytes + i, pos, out, copies, window.pixels, k);
      }
      if (next != SIZE_MAX) {
        k = next;
        i += kBlockPixels / 2;
        pos += kBlockPixels;
        continue;
      }
    }
    c.literal = window.base + 2 * k;
    const std::size_t written = byTable(codeBytes[i], pos, c);
    k = static_cast<std::size_t>(c.literal - window.base) / 2;
    pos += written;
    if (written < 2) return pos;
    ++i;
  }
  return pos;
}

using NibbleFast = std::size_t (*)(NibbleChunk&, uint16_t*, const CopySources&, const RefOffsetTable&,
                                   const uint16_t*);

template <int Layout>
std::size_t decodeNibblePortable(NibbleChunk& c, uint16_t* out, const CopySources& sources,
                                 const RefOffsetTable& refs, const uint16_t* table) {
  return decodeNibbleFast<Layout, false>(c, out, sources, refs, table);
}

#ifdef KORVEL_X86_NIBBLE_BLOCKS
template <int Layout>
__attribute__((target("avx2"), flatten)) std::size_t decodeNibbleAvx2(NibbleChunk& c, uint16_t* out,
                                                                     const CopySources& sources,
                                                                     const RefOffsetTable& refs,
                                                                     const uint16_t* table) {
  return decodeNibbleFast<Layout, true>(c, out, sources, refs, table);
}
#endif

struct NibbleForm {
  const char* name;
  NibbleFast layout[2];
};

const NibbleForm kNibbleForms[] = {
    {"portable", {decodeNibblePortable<0>, decodeNibblePortable<1>}},
#ifdef KORVEL_X86_NIBBLE_BLOCKS
    {"avx2", {decodeNibbleAvx2<0>, decodeNibbleAvx2<1>}},
#endif
};

// The forms this processor runs: the portable one, then the AVX2 one where it runs.
std::size_t nibbleFormCount() {
  static const std::size_t count = std::size(kNibbleForms) > 1 && cpuHasAvx2() ? 2 : 1;
  return count;
}

std::size_t decodeNibbleWith(const NibbleForm& form, const uint8_t* chunk, std::size_t length,
                             const CodecPictures& pictures, const RefOffsetTable& refs, const PixelLut& lut) {
  if (!fastFormFits(pictures, refs, lut)) return decodeNibbleFrameByTable(chunk, length, pictures, refs, lut);
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  NibbleChunk c;
  if (!openNibbleChunk(chunk, length, pixels, c)) return 0;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  return form.layout[lut.layout](c, pictures.current, sources, refs, lut.entries);
}

}  // namespace

std::size_t decodeNibbleFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                     const RefOffsetTable& refs, const PixelLut& lut) {
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  NibbleChunk c;
  if (!openNibbleChunk(chunk, length, pixels, c)) return 0;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  const NibblePair byTable(pictures.current, sources, refs, lut.entries);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < c.codeCount; ++i) {
    const std::size_t written = byTable(c.codes[i], pos, c);
    pos += written;
    if (written < 2) break;
  }
  return pos;
}

std::size_t decodeNibbleFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                              const RefOffsetTable& refs, const PixelLut& lut) {
  return decodeNibbleWith(kNibbleForms[nibbleFormCount() - 1], chunk, length, pictures, refs, lut);
}

std::size_t decodeNibbleFrameForm(std::size_t form, const uint8_t* chunk, std::size_t length,
                                  const CodecPictures& pictures, const RefOffsetTable& refs, const PixelLut& lut) {
  return decodeNibbleWith(kNibbleForms[std::min(form, nibbleFormCount() - 1)], chunk, length, pictures, refs, lut);
}

std::size_t decodeNibbleFrameForms() { return nibbleFormCount(); }

}  // namespace korvel

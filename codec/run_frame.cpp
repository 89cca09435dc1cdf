// The run codec: opcodes of 1 to 16 literals or copies, literals after the opcodes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codec/frame_codecs.h"
#include "codec/pixel_blocks.h"

namespace korvel {

namespace {

struct RunChunk {
  const uint8_t* opcodes;
  std::size_t available;  // opcodes the chunk holds
  const uint8_t* literal;
  const uint8_t* end;
};

// Reads N and finds the opcodes and literals; false when there is nothing to decode.
bool openRunChunk(const uint8_t* chunk, std::size_t length, std::size_t pixels, RunChunk& c) {
  if (length < 4 || pixels == 0) return false;
  const int32_t opcodeCount = static_cast<int32_t>((static_cast<uint32_t>(chunk[0]) << 24) |
                                                   (static_cast<uint32_t>(chunk[1]) << 16) |
                                                   (static_cast<uint32_t>(chunk[2]) << 8) | chunk[3]);
  if (opcodeCount <= 0) return false;
  const std::size_t declared = static_cast<std::size_t>(opcodeCount);
  c.opcodes = chunk + 4;
  c.available = std::min(declared, length - 4);
  c.end = chunk + length;
  // Literals start behind all N opcodes; a chunk cut inside the opcodes has none.
  c.literal = length - 4 >= declared ? c.opcodes + declared : c.end;
  return true;
}

// One opcode at pos, pixel by pixel with a table load per literal; the pixels written.
// Fewer than the opcode's count (or the picture complete) ends the picture.
std::size_t runOpByTable(unsigned op, std::size_t pos, RunChunk& c, uint16_t* out, const CopySources& sources,
                         const RefOffsetTable& refs, const uint16_t* table) {
  const std::size_t pixels = sources.pixelCount;
  const std::size_t reach = static_cast<std::size_t>(refs.reach);
  const unsigned code = op >> 4;
  const std::size_t count = (op & 15) + 1;
  std::size_t todo = std::min(count, pixels - pos);
  if (code == 0) {
    todo = std::min(todo, static_cast<std::size_t>(c.end - c.literal) / 2);
    uint16_t* d = out + pos;
    for (std::size_t j = 0; j < todo; ++j) d[j] = table[storedPixelIndex(c.literal + 2 * j)];
    c.literal += 2 * todo;
  } else if (pos >= reach && pos + todo + reach <= pixels) {
    // Every source lies inside its picture. A source in the current picture may be a
    // pixel this run has just written, so the copy goes strictly one pixel at a time.
    uint16_t* d = out + pos;
    const uint16_t* s = sources.picture[refs.current[code]] + (static_cast<int64_t>(pos) + refs.offset[code]);
    for (std::size_t j = 0; j < todo; ++j) d[j] = s[j];
  } else {
    for (std::size_t j = 0; j < todo; ++j) out[pos + j] = referencedPixel(refs, sources, pos + j, code);
  }
  return todo;
}

// Where the opcodes from i on, starting at pos with the literals from literal on, stop
// writing: the decoder's stops (the picture's end, literals missing from the chunk),
// found without writing any pixel.
std::size_t runExtent(const RunChunk& c, std::size_t pixels, std::size_t i, std::size_t pos, const uint8_t* literal) {
  const std::size_t literalsHeld = static_cast<std::size_t>(c.end - literal) / 2;
  std::size_t literals = 0;
  // Sums of opcodes that fit whole are taken at once (sums the compiler widens).
  constexpr std::size_t kSum = 64;
  for (; i + kSum <= c.available; i += kSum) {
    uint32_t total = 0, taken = 0;
    for (std::size_t j = 0; j < kSum; ++j) {
      const uint32_t op = c.opcodes[i + j];
      const uint32_t n = (op & 15) + 1;
      total += n;
      taken += op < 16 ? n : 0;
    }
    if (pos + total >= pixels || literals + taken > literalsHeld) break;
    pos += total;
    literals += taken;
  }
  for (; i < c.available; ++i) {
    const unsigned op = c.opcodes[i];
    const std::size_t count = (op & 15) + 1;
    std::size_t todo = std::min(count, pixels - pos);
    if (op < 16) {
      todo = std::min(todo, literalsHeld - literals);
      literals += todo;
    }
    pos += todo;
    if (todo < count || pos == pixels) break;
  }
  return pos;
}

// How an opcode's run of up to 16 pixels is written in the fast form: copied as 8 or 16
// pixels (literals from the converted window, copies whose source lies wholly before the
// run or in the previous picture), the left pixel repeated, or pixel by pixel (a source
// in the current picture 2 to 15 pixels back).
enum class RunCopy : uint8_t { Block, Fill, ByPixel };

// Opcodes are decoded in groups of this many with one test of room for all of them:
// at most kGroupPixels pixels written and literals taken.
constexpr std::size_t kGroup = 8;
constexpr std::size_t kGroupPixels = kGroup * kBlockPixels;

// Literals converted ahead by the widest raw row kernel, for groups of opcodes. A group
// that starts at a literal place up to groupEnd finds all its literals converted: either
// kGroupPixels of them, or all the chunk holds. Reading 16 pixels at the last literal
// stays inside the array; what lies past the converted ones is written only past the
// end of a run, where later opcodes write again.
struct RunLiterals {
  uint16_t pixels[kLiteralWindow + kBlockPixels] = {};
  const uint8_t* base = nullptr;      // the chunk bytes of pixels[0]
  const uint8_t* groupEnd = nullptr;  // the last literal place a group may start at (once filled)
  RawRowKernel convert = bestRawRowKernel();

  // Converts the window from literal on (the chunk ends at end).
  void fill(const uint8_t* literal, const uint8_t* end, int32_t layout) {
    const std::size_t inChunk = static_cast<std::size_t>(end - literal) / 2;
    const std::size_t held = std::min(kLiteralWindow, inChunk);
    convert(literal, pixels, held, layout);
    base = literal;
    groupEnd = held == inChunk ? end : literal + 2 * (held - kGroupPixels);
  }
};

// Count (1 to 16) pixels, as 8 or 16 pixels: most runs are short, and every store counts.
inline void copyRun(uint16_t* out, const uint16_t* in, std::size_t count) {
  std::memcpy(out, in, kBlockPixels);
  if (count > kBlockPixels / 2) std::memcpy(out + kBlockPixels / 2, in + kBlockPixels / 2, kBlockPixels);
}

// While the opcodes, literals and pixels left are at least this many opcodes' worth,
// every opcode of a group and the 16 after it are decoded whole (each takes at most 16
// pixels and literals), so whatever a block writes past its run is written again.
constexpr std::size_t kMarginOps = kGroup + kBlockPixels;
constexpr std::size_t kMarginPixels = kMarginOps * kBlockPixels;

template <int Layout>
std::size_t decodeRunFast(RunChunk& c, uint16_t* out, const CopySources& sources, const RefOffsetTable& refs,
                          const uint16_t* table) {
  const std::size_t pixels = sources.pixelCount;
  const std::size_t reach = static_cast<std::size_t>(refs.reach);

  RunLiterals window;
  // Per code, the address of the pixel it names for position 0 (kept as a number: it may
  // lie before the picture).
  uintptr_t base[16];
  int64_t step[16];
  RunCopy kind[16];
  for (unsigned k = 0; k < 16; ++k) {
    step[k] = refs.offset[k];
    base[k] = reinterpret_cast<uintptr_t>(sources.picture[refs.current[k]]) + static_cast<uintptr_t>(step[k] * 2);
    // A current-picture source closer than 16 pixels overlaps the block being written.
    const bool near = refs.current[k] != 0 && refs.offset[k] > -static_cast<int64_t>(kBlockPixels);
    kind[k] = !near ? RunCopy::Block : refs.offset[k] == -1 ? RunCopy::Fill : RunCopy::ByPixel;
  }
  // Per code, from the address of the pixel written to that of its source.
  uintptr_t distance[16];
  for (unsigned k = 0; k < 16; ++k) distance[k] = base[k] - reinterpret_cast<uintptr_t>(out);
  auto at = [&](unsigned code, std::size_t pos) { return reinterpret_cast<const uint16_t*>(base[code] + 2 * pos); };

  // The chunk's places are kept in locals: the block stores may alias anything in memory.
  const uint8_t* const opcodes = c.opcodes;
  const std::size_t available = c.available;
  const uint8_t* const end = c.end;
  const uint8_t* literal = c.literal;

  // Blocks of 16 pixels may start before limit - 16: every pixel before limit gets
  // written, in order, by whole opcodes, so a block may write up to 15 pixels past its
  // run. While the margin holds, that is the whole picture; past it, limit is where the
  // decoder stops (found once, from there).
  bool exact = false;
  std::size_t limit = pixels;
  // Groups start at groupStart + 0 ... groupStart + groupSpan, where every source of
  // their blocks lies inside the pictures and every pixel before limit: one unsigned
  // comparison (a position before groupStart wraps around to a large number).
  std::size_t groupStart = SIZE_MAX, groupSpan = 0;
  auto placeGroups = [&] {
    const std::size_t blockEnd = std::min(limit, pixels >= reach ? pixels - reach : 0);
    const bool anyGroup = blockEnd >= reach + kGroupPixels;
    groupStart = anyGroup ? reach : SIZE_MAX;
    groupSpan = anyGroup ? blockEnd - kGroupPixels - reach : 0;
  };
  placeGroups();
  // Groups may only become impossible later, never possible.
  if (groupStart != SIZE_MAX) window.fill(literal, end, Layout);
  const std::size_t lastBlock = pixels >= kBlockPixels ? pixels - kBlockPixels : 0;
  std::size_t pos = 0;
  std::size_t i = 0;
  while (i < available) {
    if (!exact && (available - i < kMarginOps || static_cast<std::size_t>(end - literal) < 2 * kMarginPixels ||
                   pixels - pos < kMarginPixels)) {
      exact = true;
      limit = runExtent(c, pixels, i, pos, literal);
      placeGroups();
    }
    if (pos - groupStart <= groupSpan && available - i >= kGroup) {
      if (literal > window.groupEnd) window.fill(literal, end, Layout);
      std::size_t k = static_cast<std::size_t>(literal - window.base) / 2;
      const uint8_t* group = opcodes + i;
      // The place written, as a number: a copy's source lies a fixed distance from it.
      uintptr_t place = reinterpret_cast<uintptr_t>(out + pos);
      std::size_t j = 0;
#pragma GCC unroll 8
      for (; j < kGroup; ++j) {
        const unsigned op = group[j];
        const unsigned code = op >> 4;
        const std::size_t count = (op & 15) + 1;
        uint16_t* d = reinterpret_cast<uint16_t*>(place);
        if (code == 0) {
          copyRun(d, window.pixels + k, count);
          k += count;
        } else if (kind[code] == RunCopy::Block) [[likely]] {
          copyRun(d, reinterpret_cast<const uint16_t*>(place + distance[code]), count);
        } else if (kind[code] == RunCopy::Fill) {
          fillBlock(d, d[-1]);
        } else {
          break;  // a copy pixel by pixel: one opcode at a time from here
        }
        place += 2 * count;
      }
      pos = static_cast<std::size_t>(reinterpret_cast<uint16_t*>(place) - out);
      literal = window.base + 2 * k;
      i += j;
      if (j == kGroup) continue;
    }
    // One opcode, near the picture's edges or the end of the opcodes: as a block where
    // its 16 pixels lie before limit and its source inside the picture (a number past
    // lastBlock: outside) or its literals in the chunk.
    const unsigned op = opcodes[i];
    const unsigned code = op >> 4;
    const std::size_t count = (op & 15) + 1;
    const uint64_t from = static_cast<uint64_t>(static_cast<int64_t>(pos) + step[code]);
    if (pos + kBlockPixels <= limit && from <= lastBlock && (code != 0 || end - literal >= 32)) {
      uint16_t* d = out + pos;
      if (code == 0) {
        if (count <= kBlockPixels / 2) {
          convertBlock<Layout, kBlockPixels / 2>(literal, d);
        } else {
          convertBlock<Layout>(literal, d);
        }
        literal += 2 * count;
      } else if (kind[code] == RunCopy::Block) {
        copyRun(d, at(code, pos), count);
      } else if (kind[code] == RunCopy::Fill) {
        fillBlock(d, d[-1]);
      } else {
        const uint16_t* s = at(code, pos);
        for (std::size_t p = 0; p < count; ++p) d[p] = s[p];
      }
      pos += count;
      ++i;
      continue;
    }
    c.literal = literal;
    const std::size_t todo = runOpByTable(op, pos, c, out, sources, refs, table);
    literal = c.literal;
    pos += todo;
    ++i;
    if (todo < count || pos == pixels) break;
  }
  return pos;
}

}  // namespace

std::size_t decodeRunFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                  const RefOffsetTable& refs, const PixelLut& lut) {
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  RunChunk c;
  if (!openRunChunk(chunk, length, pixels, c)) return 0;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < c.available; ++i) {
    const std::size_t count = (c.opcodes[i] & 15) + 1;
    const std::size_t todo = runOpByTable(c.opcodes[i], pos, c, pictures.current, sources, refs, lut.entries);
    pos += todo;
    // The picture is complete or the chunk holds no more literals: the rest is ignored.
    if (todo < count || pos == pixels) break;
  }
  return pos;
}

std::size_t decodeRunFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut) {
  if (!fastFormFits(pictures, refs, lut)) return decodeRunFrameByTable(chunk, length, pictures, refs, lut);
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  RunChunk c;
  if (!openRunChunk(chunk, length, pixels, c)) return 0;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  return lut.layout == 0 ? decodeRunFast<0>(c, pictures.current, sources, refs, lut.entries)
                         : decodeRunFast<1>(c, pictures.current, sources, refs, lut.entries);
}

}  // namespace korvel

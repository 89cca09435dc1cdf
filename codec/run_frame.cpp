// The run codec: opcodes of 1 to 16 literals or copies, literals after the opcodes.
#include <algorithm>
#include <cstdint>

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

// The number of pixels the opcodes write, with the decoder's stops (the picture's end,
// literals missing from the chunk), without writing any.
std::size_t runExtent(const RunChunk& c, std::size_t pixels) {
  const std::size_t literalsHeld = static_cast<std::size_t>(c.end - c.literal) / 2;
  std::size_t pos = 0, literals = 0, i = 0;
  // Groups of opcodes that fit whole are summed at once (sums the compiler widens).
  constexpr std::size_t kGroup = 64;
  for (; i + kGroup <= c.available; i += kGroup) {
    uint32_t total = 0, literal = 0;
    for (std::size_t j = 0; j < kGroup; ++j) {
      const uint32_t op = c.opcodes[i + j];
      const uint32_t n = (op & 15) + 1;
      total += n;
      literal += op < 16 ? n : 0;
    }
    if (pos + total >= pixels || literals + literal > literalsHeld) break;
    pos += total;
    literals += literal;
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

// How a copy code's run of up to 16 pixels is written in the fast form.
enum class RunCopy : uint8_t { Block, Fill, ByPixel };

template <int Layout>
std::size_t decodeRunFast(RunChunk& c, uint16_t* out, const CopySources& sources, const RefOffsetTable& refs,
                          const uint16_t* table) {
  const std::size_t pixels = sources.pixelCount;
  const std::size_t reach = static_cast<std::size_t>(refs.reach);
  // Every pixel before limit gets written, in order, so a block may write up to 15
  // pixels past its run: the opcodes after it write them again before they are read.
  const std::size_t limit = runExtent(c, pixels);
  // Blocks start at or after reach and end by blockEnd: all their sources lie inside the
  // pictures and all their pixels before limit.
  const std::size_t blockEnd = std::min(limit, pixels >= reach ? pixels - reach : 0);

  const uint16_t* from[16];
  int64_t step[16];
  RunCopy kind[16];
  for (unsigned k = 0; k < 16; ++k) {
    from[k] = sources.picture[refs.current[k]];
    step[k] = refs.offset[k];
    // A current-picture source closer than 16 pixels overlaps the block being written.
    const bool near = refs.current[k] != 0 && refs.offset[k] > -static_cast<int64_t>(kBlockPixels);
    kind[k] = !near ? RunCopy::Block : refs.offset[k] == -1 ? RunCopy::Fill : RunCopy::ByPixel;
  }

  // The chunk's places are kept in locals: the block stores may alias anything in memory.
  const uint8_t* const opcodes = c.opcodes;
  const std::size_t available = c.available;
  const uint8_t* const end = c.end;
  const uint8_t* literal = c.literal;
  // Blocks start at fastStart + 0 ... fastStart + fastSpan: one unsigned comparison (a
  // position before fastStart wraps around to a large number).
  const bool anyBlock = blockEnd >= reach + kBlockPixels;
  const std::size_t fastStart = anyBlock ? reach : SIZE_MAX;
  const std::size_t fastSpan = anyBlock ? blockEnd - kBlockPixels - reach : 0;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < available; ++i) {
    const unsigned op = opcodes[i];
    const unsigned code = op >> 4;
    const std::size_t count = (op & 15) + 1;
    if (pos - fastStart <= fastSpan && (code != 0 || end - literal >= 32)) {
      uint16_t* d = out + pos;
      const uint16_t* s = from[code] + (static_cast<int64_t>(pos) + step[code]);
      if (code == 0) {
        // Short runs of literals, the commonest, convert half a block.
        if (count <= kBlockPixels / 2) {
          convertBlock<Layout, kBlockPixels / 2>(literal, d);
        } else {
          convertBlock<Layout>(literal, d);
        }
        literal += 2 * count;
      } else if (kind[code] == RunCopy::Block) {
        copyBlock(d, s);
      } else if (kind[code] == RunCopy::Fill) {
        fillBlock(d, s[0]);
      } else {
        for (std::size_t j = 0; j < count; ++j) d[j] = s[j];
      }
      pos += count;
      continue;
    }
    c.literal = literal;
    const std::size_t todo = runOpByTable(op, pos, c, out, sources, refs, table);
    literal = c.literal;
    pos += todo;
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

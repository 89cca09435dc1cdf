// The run codec: opcodes of 1 to 16 literals or copies, literals after the opcodes.
#include <algorithm>

#include "codec/frame_codecs.h"

namespace korvel {

std::size_t decodeRunFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut) {
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  if (length < 4 || pixels == 0) return 0;
  const int32_t opcodeCount = static_cast<int32_t>((static_cast<uint32_t>(chunk[0]) << 24) |
                                                   (static_cast<uint32_t>(chunk[1]) << 16) |
                                                   (static_cast<uint32_t>(chunk[2]) << 8) | chunk[3]);
  if (opcodeCount <= 0) return 0;
  const std::size_t declared = static_cast<std::size_t>(opcodeCount);
  const uint8_t* opcodes = chunk + 4;
  const std::size_t available = std::min(declared, length - 4);
  const uint8_t* end = chunk + length;
  // Literals start behind all N opcodes; a chunk cut inside the opcodes has none.
  const uint8_t* literal = length - 4 >= declared ? opcodes + declared : end;

  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  uint16_t* out = pictures.current;
  const uint16_t* table = lut.entries;
  const std::size_t reach = static_cast<std::size_t>(refs.reach);

  std::size_t pos = 0;
  for (std::size_t i = 0; i < available; ++i) {
    const unsigned op = opcodes[i];
    const unsigned code = op >> 4;
    const std::size_t count = (op & 15) + 1;
    std::size_t todo = std::min(count, pixels - pos);
    if (code == 0) {
      todo = std::min(todo, static_cast<std::size_t>(end - literal) / 2);
      uint16_t* d = out + pos;
      for (std::size_t j = 0; j < todo; ++j) d[j] = table[storedPixelIndex(literal + 2 * j)];
      literal += 2 * todo;
    } else if (pos >= reach && pos + todo + reach <= pixels) {
      // Every source lies inside its picture. A source in the current picture may be a
      // pixel this run has just written, so the copy goes strictly one pixel at a time.
      uint16_t* d = out + pos;
      const uint16_t* s = sources.picture[refs.current[code]] + (static_cast<int64_t>(pos) + refs.offset[code]);
      if (s + todo <= d || s >= d + todo) {
        std::copy_n(s, todo, d);  // the sources lie apart from the pixels being written
      } else if (s + 1 == d) {
        std::fill_n(d, todo, d[-1]);  // the pixel left of the run, repeated
      } else {
        for (std::size_t j = 0; j < todo; ++j) d[j] = s[j];
      }
    } else {
      for (std::size_t j = 0; j < todo; ++j) out[pos + j] = referencedPixel(refs, sources, pos + j, code);
    }
    pos += todo;
    // The picture is complete or the chunk holds no more literals: the rest is ignored.
    if (todo < count || pos == pixels) break;
  }
  return pos;
}

}  // namespace korvel

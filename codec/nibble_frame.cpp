// The nibble codec: one 4-bit code per pixel, literals after the codes.
#include <algorithm>
#include <cstdint>

#include "codec/copy_select.h"
#include "codec/frame_codecs.h"

namespace korvel {

std::size_t decodeNibbleFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                              const RefOffsetTable& refs, const PixelLut& lut) {
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  if (length < 4 || pixels == 0) return 0;
  const std::size_t codeBytes = pixels / 2;
  const uint8_t* codes = chunk + 4;
  const std::size_t codeCount = std::min(codeBytes, length - 4);
  const uint8_t* end = chunk + length;
  // Literals start behind the full set of codes; a chunk cut inside the codes has none.
  const uint8_t* literal = length - 4 >= codeBytes ? codes + codeBytes : end;

  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  uint16_t* out = pictures.current;
  const uint16_t* table = lut.entries;
  const std::size_t reach = static_cast<std::size_t>(refs.reach);
  // Pairs whose every copy lands inside the picture, whatever the code.
  const std::size_t safeBegin = reach;
  const std::size_t safeEnd = pixels >= 2 + reach ? pixels - 2 - reach : 0;

  const CopySelect select = copySelectFor(refs, sources);

  std::size_t pos = 0;
  for (std::size_t i = 0; i < codeCount; ++i, pos += 2) {
    const unsigned code = codes[i];
    const unsigned first = code >> 4;
    const unsigned second = code & 15;
    if (pos >= safeBegin && pos <= safeEnd && end - literal >= 4) {
      // Both the copy and the literal are loaded and one is kept, without a branch.
      const uint32_t fresh = table[storedPixelIndex(literal)];
      const uint32_t isLiteral = maskIfEqual(first, 0);
      const uint32_t v0 = choose(isLiteral, fresh, select.at[first][pos]);
      literal += isLiteral & 2;
      out[pos] = static_cast<uint16_t>(v0);
      const uint32_t fresh2 = table[storedPixelIndex(literal)];
      const uint32_t isLiteral2 = maskIfEqual(second, 0);
      const uint32_t v1 = choose(isLiteral2, fresh2, select.at[second][pos + 1]);
      literal += isLiteral2 & 2;
      out[pos + 1] = static_cast<uint16_t>(v1);
      continue;
    }
    // Near the picture's edges or the chunk's end.
    const unsigned nibbles[2] = {first, second};
    for (unsigned half = 0; half < 2; ++half) {
      const std::size_t at = pos + half;
      const unsigned k = nibbles[half];
      if (k == 0) {
        if (end - literal < 2) return at;
        out[at] = table[storedPixelIndex(literal)];
        literal += 2;
      } else {
        out[at] = referencedPixel(refs, sources, at, k);
      }
    }
  }
  return pos;
}

}  // namespace korvel

// The LUB codec: code bytes of two copy codes, literal runs between them, an end code.
#include <algorithm>

#include "codec/frame_codecs.h"

namespace korvel {

namespace {
constexpr unsigned kLiteralRun = 13;
constexpr unsigned kEnd = 14;
constexpr uint32_t kRunEndMark = 0x100;  // bit 0 of a literal's second byte
}  // namespace

std::size_t decodeLubFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                  const RefOffsetTable& refs, const PixelLut& lut) {
  const std::size_t pixels = static_cast<std::size_t>(pictures.width) * pictures.height;
  const CopySources sources{{pictures.previous, pictures.current}, pixels};
  uint16_t* out = pictures.current;
  const uint16_t* table = lut.entries;
  const std::size_t reach = static_cast<std::size_t>(refs.reach);
  const std::size_t safeEnd = pixels >= 2 + reach ? pixels - 2 - reach : 0;

  const CopyPaths paths = copyPathsFor(refs, sources);
  const auto& from = paths.from;
  const auto& step = paths.step;

  std::size_t i = 0;
  std::size_t pos = 0;
  while (i < length && pos < pixels) {
    const unsigned code = chunk[i++];
    const unsigned first = code >> 4;
    const unsigned second = code & 15;
    if (first == kEnd) break;
    if (first != kLiteralRun) {
      const bool safe = pos >= reach && pos <= safeEnd;
      out[pos] = safe ? from[first][static_cast<int64_t>(pos) + step[first]]
                      : referencedPixel(refs, sources, pos, first);
      ++pos;
      if (second == kEnd || pos == pixels) break;
      if (second != kLiteralRun) {
        out[pos] = safe ? from[second][static_cast<int64_t>(pos) + step[second]]
                        : referencedPixel(refs, sources, pos, second);
        ++pos;
        continue;
      }
    }
    // Literal run: as many pixels as the chunk and the picture still hold, up to the one
    // that carries the end mark.
    const std::size_t limit = std::min((length - i) / 2, pixels - pos);
    std::size_t j = 0;
    bool marked = false;
    for (; j < limit; ++j) {
      const uint32_t index = storedPixelIndex(chunk + i + 2 * j);
      out[pos + j] = table[index & ~kRunEndMark];
      if (index & kRunEndMark) {
        marked = true;
        ++j;
        break;
      }
    }
    i += 2 * j;
    pos += j;
    if (!marked) break;  // the chunk or the picture ended inside the run
  }
  return pos;
}

std::size_t decodeLubFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut) {
  return decodeLubFrameByTable(chunk, length, pictures, refs, lut);
}

}  // namespace korvel

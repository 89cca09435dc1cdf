// Raw pictures and plain picture copies.
#include <algorithm>
#include <cstring>

#include "codec/frame_codecs.h"
#include "codec/raw_kernels.h"

namespace korvel {

// Returns the number of pixels written, counted without row padding; a short chunk leaves the rest
// of the target as it was.
std::size_t convertRawFrame(const uint8_t* chunk, std::size_t length, uint16_t* target,
                            uint32_t width, uint32_t height, int32_t pitch, const PixelLut& lut) {
  if (lut.layout != 0 && lut.layout != 1) return convertRawFrameByTable(chunk, length, target, width, height, pitch, lut);
  if (width == 0 || pitch < 0 || static_cast<uint32_t>(pitch) < width) return 0;
  // An odd last byte is dropped: 13 bytes for a 4 x 3 picture give 6 pixels, a full row and then 2
  // pixels.
  const std::size_t pixels = std::min(static_cast<std::size_t>(width) * height, length / 2);
  const RawRowKernel convert = bestRawRowKernel();
  // Without padding the picture is one long row, so the kernel runs its narrower tail once instead
  // of once per row.
  if (static_cast<uint32_t>(pitch) == width) {
    convert(chunk, target, pixels, lut.layout);
    return pixels;
  }
  std::size_t done = 0;
  for (uint16_t* row = target; done < pixels; row += pitch) {
    const std::size_t count = std::min<std::size_t>(width, pixels - done);
    convert(chunk + 2 * done, row, count, lut.layout);
    done += count;
  }
  return done;
}

// Works for any table contents, since it never looks at lut.layout except through its caller.
std::size_t convertRawFrameByTable(const uint8_t* chunk, std::size_t length, uint16_t* target, uint32_t width,
                                   uint32_t height, int32_t pitch, const PixelLut& lut) {
  if (width == 0 || pitch < 0 || static_cast<uint32_t>(pitch) < width) return 0;
  const std::size_t pixels = std::min(static_cast<std::size_t>(width) * height, length / 2);
  const uint16_t* table = lut.entries;
  std::size_t done = 0;
  uint16_t* row = target;
  while (done < pixels) {
    const std::size_t count = std::min<std::size_t>(width, pixels - done);
    const uint8_t* in = chunk + 2 * done;
    std::size_t x = 0;
    for (; x + 2 <= count; x += 2) {
      row[x] = table[storedPixelIndex(in + 2 * x)];
      row[x + 1] = table[storedPixelIndex(in + 2 * x + 2)];
    }
    // The last pixel of an odd count, which the pairs above leave over.
    if (x < count) row[x] = table[storedPixelIndex(in + 2 * x)];
    done += count;
    row += pitch;
  }
  return done;
}

void copyPixels(uint16_t* target, const uint16_t* source, std::size_t count) {
  // The two ranges must not overlap, as memcpy requires.
  std::memcpy(target, source, count * sizeof(uint16_t));
}

void copyFrameToSurface(const uint16_t* source, uint16_t* target, uint32_t width, uint32_t height,
                        int32_t pitch) {
  // A pitch below the width would make rows overwrite each other, so nothing is copied.
  if (pitch < 0 || static_cast<uint32_t>(pitch) < width) return;
  if (static_cast<uint32_t>(pitch) == width) {
    copyPixels(target, source, static_cast<std::size_t>(width) * height);
    return;
  }
  // The source is packed and steps by width; the target's padding pixels stay untouched.
  for (uint32_t y = 0; y < height; ++y) {
    copyPixels(target, source, width);
    source += width;
    target += pitch;
  }
}

}  // namespace korvel

/*
 * Builds a PNG file in memory, from the signature to the end chunk. encodePng lays the picture out
 * as rows, each led by a filter byte, then has them packed into one zlib stream by the caller's
 * compressor or by storeZlib. The chunks are written only after packing succeeds, so a failure
 * returns an empty vector and not half a file.
 */
#include "base/png_file.h"

#include <algorithm>
#include <cstddef>

#include "base/crc32.h"

namespace korvel {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC also covers the four type bytes, so start is
// taken after the length is written.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putU32(out, crc32(0, out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks (at most 65535 bytes each).
void storeZlib(const std::vector<uint8_t>& raw, std::vector<uint8_t>& packed) {
  packed = {0x78, 0x01};
  size_t at = 0;
  // The body runs before the test, so empty input still gets its final block; 70000 bytes become
  // blocks of 65535 and 4465.
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    packed.push_back(last ? 1 : 0);
    packed.push_back(static_cast<uint8_t>(n & 0xFF));
    packed.push_back(static_cast<uint8_t>(n >> 8));
    packed.push_back(static_cast<uint8_t>(~n & 0xFF));
    packed.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    packed.insert(packed.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                  raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 of the unpacked bytes; reducing at each step keeps both sums below 65521, so each
  // fits 16 bits.
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putU32(packed, (b << 16) | a);
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                               PngCompressor compressor) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return {};
  const size_t row = static_cast<size_t>(width) * channels;
  // Surplus pixels are accepted and ignored.
  if (pixels.size() < row * static_cast<size_t>(height)) return {};
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(y * row);
    raw.insert(raw.end(), first, first + static_cast<std::ptrdiff_t>(row));
  }
  std::vector<uint8_t> packed;
  if (compressor == nullptr) {
    storeZlib(raw, packed);
  } else if (!compressor(raw, packed)) {
    return {};
  }

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putU32(header, static_cast<uint32_t>(width));
  putU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace korvel

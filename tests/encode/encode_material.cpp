/*
 * Makes deterministic 5-6-5 test pictures in memory and wraps the ffmpeg command line for a
 * further pattern. The built-in pictures depend only on their arguments, so a test can generate
 * them again and get equal input. The ffmpeg pattern passes through a temporary raw file that is
 * read back and removed.
 */
#include "encode_material.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/test_files.h"

namespace korvel::test {

std::vector<uint16_t> movingScene(uint32_t width, uint32_t height, uint32_t frameCount) {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(width) * height * frameCount);
  for (uint32_t f = 0; f < frameCount; ++f) {
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        // Later layers overwrite earlier ones, so the order of these steps matters. The divisor
        // falls back to 1 for a side of one pixel, avoiding a division by zero.
        uint32_t r = (x * 31) / (width > 1 ? width - 1 : 1), g = (y * 63) / (height > 1 ? height - 1 : 1), b = 9;
        if (y >= height / 2 && y < height / 2 + 3) r = 31, g = 63, b = 31;         // flat band
        const uint32_t sx = f * 2 % width, sy = f % height;                        // moving square
        if (x >= sx && x < sx + 12 && y >= sy && y < sy + 10) r = 20, g = 7, b = 30;
        // The frame term moves these pixels: (0, 0) is hit in frame 0, (2, 6) in frame 1, as 14 +
        // 78 + 5 = 97.
        if ((x * 7 + y * 13 + f * 5) % 97 == 0) r = (f + x) & 31, g = (f * 3 + y) & 63, b = (x ^ y) & 31;
        out.push_back(static_cast<uint16_t>((r << 11) | (g << 5) | b));
      }
    }
  }
  return out;
}

std::vector<uint16_t> noisePictures(uint32_t width, uint32_t height, uint32_t frameCount, uint32_t seed) {
  std::vector<uint16_t> out(static_cast<size_t>(width) * height * frameCount);
  uint32_t state = seed * 2654435761u + 1;
  for (uint16_t& p : out) {
    state = state * 1664525u + 1013904223u;
    // The high half is used because the low bits of a generator modulo a power of two repeat after
    // short periods.
    p = static_cast<uint16_t>(state >> 16);
  }
  return out;
}

bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

bool runFfmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + arguments + " 2>&1";
  return std::system(command.c_str()) == 0;
}


std::vector<uint16_t> testsrcPictures(uint32_t width, uint32_t height, uint32_t frameCount) {
  const std::string path = testFilePath("testsrc.rgb565");
  const std::string args = "-f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                           ":rate=60 -frames:v " + std::to_string(frameCount) +
                           " -pix_fmt rgb565le -f rawvideo " + path;
  if (!runFfmpeg(args)) return {};
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  std::vector<uint16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    // The file stores the low byte first. Without the uint8_t casts, a signed char such as 0xE0
    // would extend its sign over the high byte.
    out[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

}  // namespace korvel::test

// Small movies of each coding decoded frame by frame as the player decodes them, in both
// pixel layouts and both display layouts (pictures into the frame surface, or kept in
// currentFrame). One CRC-32 per shown picture is compared with the reference list in
// codec_checksums.txt beside this file. To regenerate the list on purpose, run the test
// with KORVEL_UPDATE_CHECKSUMS=1 and review the difference.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "codec/picture_sequence.h"
#include "support/frame_encoder.h"

namespace korvel {
namespace {

using test::TestCoding;

constexpr uint32_t kWidth = 16, kHeight = 10, kFrames = 6;
const char* const kListPath = KORVEL_SOURCE_DIR "/tests/codec/codec_checksums.txt";

struct Coding {
  const char* name;
  TestCoding coding;
};
const Coding kCodings[] = {
    {"raw", TestCoding::Raw}, {"nibble", TestCoding::Nibble}, {"run", TestCoding::Run}, {"lub", TestCoding::Lub}};

uint32_t pictureCrc(const uint16_t* pixels, std::size_t count) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes.push_back(static_cast<uint8_t>(pixels[i] & 0xFF));
    bytes.push_back(static_cast<uint8_t>(pixels[i] >> 8));
  }
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Name of each shown picture and its checksum, in decoding order.
std::vector<std::pair<std::string, uint32_t>> decodeAll() {
  std::vector<std::pair<std::string, uint32_t>> out;
  static PixelLut lut;
  for (const Coding& coding : kCodings) {
    const test::EncodedMovie movie = test::encodeTestMovie(coding.coding, kWidth, kHeight, kFrames);
    for (int rgb555 : {0, 1}) {
      buildPixelLut(lut, rgb555);
      for (int32_t softwareScale : {0, 1}) {
        PictureSequence seq;
        startPictureSequence(seq, movie.info, lut, softwareScale);
        decodeSequencePicture(seq, 1, movie.previewChunk.data(), movie.previewChunk.size());
        std::ostringstream prefix;
        prefix << coding.name << (rgb555 ? " rgb555" : " rgb565") << (softwareScale ? " kept" : " surface");
        out.emplace_back(prefix.str() + " preview", pictureCrc(shownPicture(seq), kWidth * kHeight));
        for (uint32_t f = 0; f < kFrames; ++f) {
          decodeSequencePicture(seq, 0, movie.chunks[f].data(), movie.chunks[f].size());
          out.emplace_back(prefix.str() + " frame " + std::to_string(f),
                           pictureCrc(shownPicture(seq), kWidth * kHeight));
        }
      }
    }
  }
  return out;
}

TEST(CodecChecksums, MatchTheReferenceList) {
  const auto results = decodeAll();
  if (const char* update = std::getenv("KORVEL_UPDATE_CHECKSUMS"); update != nullptr && *update == '1') {
    std::ofstream list(kListPath);
    list << "# CRC-32 of each shown picture (16 x 10, little-endian pixels); see codec_checksum_test.cpp\n";
    for (const auto& [name, crc] : results) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08x", crc);
      list << name << " " << hex << "\n";
    }
    GTEST_SKIP() << "reference list rewritten: " << kListPath;
  }
  std::ifstream list(kListPath);
  ASSERT_TRUE(list.good()) << kListPath;
  std::map<std::string, uint32_t> reference;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.rfind(' ');
    reference[line.substr(0, space)] = static_cast<uint32_t>(std::stoul(line.substr(space + 1), nullptr, 16));
  }
  EXPECT_EQ(reference.size(), results.size());
  for (const auto& [name, crc] : results) {
    const auto it = reference.find(name);
    ASSERT_NE(it, reference.end()) << name << " is missing from the list";
    EXPECT_EQ(crc, it->second) << name;
  }
}

// Independently of the list: with pictures going to the frame surface, each decoded
// picture is exactly the encoded one converted through the pixel table.
TEST(CodecChecksums, DecodedPicturesAreTheEncodedOnes) {
  static PixelLut lut;
  for (const Coding& coding : kCodings) {
    const test::EncodedMovie movie = test::encodeTestMovie(coding.coding, kWidth, kHeight, kFrames);
    for (int rgb555 : {0, 1}) {
      buildPixelLut(lut, rgb555);
      PictureSequence seq;
      startPictureSequence(seq, movie.info, lut, 0);
      for (uint32_t f = 0; f < kFrames; ++f) {
        decodeSequencePicture(seq, 0, movie.chunks[f].data(), movie.chunks[f].size());
        const std::vector<uint16_t> expected = test::displayPicture(movie.frames[f], rgb555);
        const std::vector<uint16_t> got(shownPicture(seq), shownPicture(seq) + kWidth * kHeight);
        ASSERT_EQ(got, expected) << coding.name << " frame " << f << " rgb555 " << rgb555;
      }
    }
  }
}

}  // namespace
}  // namespace korvel

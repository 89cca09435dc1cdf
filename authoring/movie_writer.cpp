// Lays out QEM, GOR and LUB files from header values and ready-made chunks.
#include "authoring/movie_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/file.h"

namespace korvel {

namespace {

// 128 * 120 pixels of two bytes each, written as the size field just before the preview pixels.
constexpr uint32_t kGorPictureBytes = 30720;
constexpr uint32_t kGorPixels = 128 * 120;

void appendU16(std::vector<uint8_t>& out, uint32_t value) {
  // High byte first, from the low 16 bits only, which is why LUB video sizes are capped before
  // they get here.
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
  appendU16(out, value >> 16);
  appendU16(out, value & 0xFFFF);
}

void appendText(std::vector<uint8_t>& out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<uint8_t>(*p));
}

void appendZeros(std::vector<uint8_t>& out, std::size_t count) { out.resize(out.size() + count, 0); }

// Exactly `pixels` stored pixels from MovieSpec::preview (missing pixels are black).
void appendPreview(std::vector<uint8_t>& out, const MovieSpec& spec, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i)
    appendStoredPixel(out, i < spec.preview.size() ? spec.preview[i] : 0);
}

// `bytes` bytes of data, cut or padded with zeros.
void appendPadded(std::vector<uint8_t>& out, const std::vector<uint8_t>& data, std::size_t bytes) {
  const std::size_t used = std::min(data.size(), bytes);
  out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(used));
  appendZeros(out, bytes - used);
}

// The table entries of a frame: its video size as the head stores it and its audio size.
uint32_t storedVideoSize(const MovieSpec& spec, const MovieFrameData& f) {
  // A LUB table entry is 16 bits wide: a 70,000-byte chunk counts as 65,535 here, and
  // appendFrameBytes cuts the chunk to the same size, so table and frame data agree. The other
  // containers keep the size as it is.
  const std::size_t cap = spec.container == LUB ? 0xFFFF : SIZE_MAX;
  return static_cast<uint32_t>(std::min(f.video.size(), cap));
}

uint32_t storedAudioSize(const MovieSpec& spec, const MovieFrameData& f) {
  const uint64_t stored = std::min<uint64_t>(f.audio.size(), spec.audioChunkBytes);
  // Only the default is held to audioChunkBytes: 500 bytes of audio with a chunk size of 400 give
  // 400, while an audioSize of 0 or more goes into the table as given and leaves the bytes stored
  // in the frame unchanged.
  return static_cast<uint32_t>(f.audioSize < 0 ? stored : static_cast<uint64_t>(f.audioSize));
}

// A GOR header from "BoK" through the frame count field; n is the audio size field.
void appendGorHeader(std::vector<uint8_t>& out, const MovieSpec& spec, uint32_t n,
                     const std::vector<uint8_t>& previewAudio, uint32_t frameCount) {
  appendText(out, "BoK");
  appendText(out, spec.textLine.c_str());
  out.push_back(0x0A);
  appendU32(out, kGorPictureBytes);
  appendPreview(out, spec, kGorPixels);
  appendU32(out, 0);  // skipped field
  appendU32(out, 0);  // compression
  appendU32(out, n);
  appendPadded(out, previewAudio, n);
  appendU32(out, spec.framePeriod);
  appendU32(out, spec.soundType);
  appendU32(out, frameCount);
}

void appendQemHead(std::vector<uint8_t>& out, const MovieSpec& spec, const MovieTables& tables) {
  const uint32_t frameCount = static_cast<uint32_t>(tables.videoSizes.size());
  // 192 is the fixed part of the head: 4 + 133 + 1 + 2 bytes, then 13 fields of 4. At 128 x 120
  // with 10 frames the tables start at 192 + 30,720 = 30,912 and the frames 8 bytes per frame
  // later, at 30,992. Adding a field or changing the padding means changing this number too.
  const uint32_t tableOffset = 192 + spec.width * spec.height * 2;
  const uint32_t dataOffset = tableOffset + 8 * frameCount;
  appendText(out, "QEMF");
  appendZeros(out, 133);
  out.push_back(2);  // revision
  appendZeros(out, 2);
  for (uint32_t field : {dataOffset, tableOffset, frameCount, spec.width, spec.height,
                         spec.wideSource, spec.codec, spec.timeBase, spec.framePeriod,
                         spec.sampleCode, spec.channels, spec.rate, spec.audioChunkBytes})
    appendU32(out, field);
  appendPreview(out, spec, std::size_t{spec.width} * spec.height);
  // The video sizes of the whole movie come first, then the audio sizes; they are not stored in
  // pairs.
  for (uint32_t size : tables.videoSizes) appendU32(out, size);
  for (uint32_t size : tables.audioSizes) appendU32(out, size);
}

void appendLubHead(std::vector<uint8_t>& out, const MovieSpec& spec, const MovieTables& tables) {
  const uint32_t frameCount = static_cast<uint32_t>(tables.videoSizes.size());
  appendText(out, "LUB001");
  appendZeros(out, 4);
  out.push_back(0);  // revision
  out.push_back(4);
  appendU16(out, frameCount);
  // The chunk size takes the low 30 bits and bit 30 carries the packed flag: 1,000 bytes of packed
  // audio give 0x400003E8.
  appendU32(out, (spec.audioChunkBytes & 0x3FFFFFFFu) | (spec.packedAudio ? 0x40000000u : 0));
  appendZeros(out, 4 + 23 + 4);
  // Given the preview audio's own size, appendPadded neither cuts nor pads it, unlike the GOR case
  // in movieHead, which passes audioChunkBytes.
  appendGorHeader(out, spec, static_cast<uint32_t>(spec.previewAudio.size()), spec.previewAudio, frameCount);
  for (uint32_t size : tables.videoSizes) appendU16(out, size);
}

}  // namespace

std::vector<uint8_t> movieHead(const MovieSpec& spec, const MovieTables& tables) {
  std::vector<uint8_t> out;
  switch (spec.container) {
    case GOR:
      appendGorHeader(out, spec, spec.audioChunkBytes, spec.previewAudio,
                      static_cast<uint32_t>(tables.videoSizes.size()));
      break;
    case LUB:
      appendLubHead(out, spec, tables);
      break;
    case QEM:
      appendQemHead(out, spec, tables);
      break;
  }
  return out;
}

void appendFrameBytes(std::vector<uint8_t>& out, const MovieSpec& spec, const MovieFrameData& frame) {
  appendPadded(out, frame.video, storedVideoSize(spec, frame));
  appendPadded(out, frame.audio, spec.audioChunkBytes);
}

void addToTables(MovieTables& tables, const MovieSpec& spec, const MovieFrameData& frame) {
  tables.videoSizes.push_back(storedVideoSize(spec, frame));
  tables.audioSizes.push_back(storedAudioSize(spec, frame));
}

std::vector<uint8_t> buildMovie(const MovieSpec& spec, const std::vector<MovieFrameData>& frames) {
  const std::size_t kept = spec.container == LUB ? std::min<std::size_t>(frames.size(), 0xFFFF) : frames.size();
  MovieTables tables;
  // The head needs the frame count and, for QEM and LUB, the sizes, so the tables are filled
  // before it is built. Both loops stop at the same count, which keeps entries and frames matched.
  for (std::size_t k = 0; k < kept; ++k) addToTables(tables, spec, frames[k]);
  std::vector<uint8_t> out = movieHead(spec, tables);
  for (std::size_t k = 0; k < kept; ++k) appendFrameBytes(out, spec, frames[k]);
  return out;
}

bool writeMovie(const std::string& path, const MovieSpec& spec,
                const std::vector<MovieFrameData>& frames) {
  const std::vector<uint8_t> bytes = buildMovie(spec, frames);
  std::FILE* out = korvel::openStdioFile(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only when they are flushed.
  return std::fclose(out) == 0 && written;
}

uint16_t storedPixel(uint32_t red5, uint32_t green6, uint32_t blue5) {
  // Green's upper five bits go on top and its lowest bit to bit 0. Red 31, green 63, blue 0 give
  // 0xF800 | 0x07C0 | 1 = 0xFFC1.
  return static_cast<uint16_t>(((green6 >> 1) & 0x1F) << 11 | (red5 & 0x1F) << 6 |
                               (blue5 & 0x1F) << 1 | (green6 & 1));
}

void appendStoredPixel(std::vector<uint8_t>& out, uint16_t pixel) { appendU16(out, pixel); }

std::vector<uint8_t> rawPictureChunk(const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> out;
  out.reserve(pixels.size() * 2);
  for (uint16_t p : pixels) appendStoredPixel(out, p);
  return out;
}

}  // namespace korvel

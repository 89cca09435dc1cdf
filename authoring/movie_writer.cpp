// Lays out QEM, GOR and LUB files from header values and ready-made chunks.
#include "authoring/movie_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/file.h"

namespace korvel {

namespace {

constexpr uint32_t kGorPictureBytes = 30720;
constexpr uint32_t kGorPixels = 128 * 120;

void appendU16(std::vector<uint8_t>& out, uint32_t value) {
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

void appendFrames(std::vector<uint8_t>& out, const MovieSpec& spec,
                  const std::vector<MovieFrameData>& frames, std::size_t maxVideoBytes) {
  for (const MovieFrameData& f : frames) {
    appendPadded(out, f.video, std::min(f.video.size(), maxVideoBytes));
    appendPadded(out, f.audio, spec.audioChunkBytes);
  }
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

std::vector<uint8_t> buildQem(const MovieSpec& spec, const std::vector<MovieFrameData>& frames) {
  const uint32_t frameCount = static_cast<uint32_t>(frames.size());
  const uint32_t tableOffset = 192 + spec.width * spec.height * 2;
  const uint32_t dataOffset = tableOffset + 8 * frameCount;
  std::vector<uint8_t> out;
  appendText(out, "QEMF");
  appendZeros(out, 133);
  out.push_back(2);  // revision
  appendZeros(out, 2);
  for (uint32_t field : {dataOffset, tableOffset, frameCount, spec.width, spec.height,
                         spec.wideSource, spec.codec, spec.timeBase, spec.framePeriod,
                         spec.sampleCode, spec.channels, spec.rate, spec.audioChunkBytes})
    appendU32(out, field);
  appendPreview(out, spec, std::size_t{spec.width} * spec.height);
  for (const MovieFrameData& f : frames) appendU32(out, static_cast<uint32_t>(f.video.size()));
  for (const MovieFrameData& f : frames) {
    const uint64_t stored = std::min<uint64_t>(f.audio.size(), spec.audioChunkBytes);
    appendU32(out, static_cast<uint32_t>(f.audioSize < 0 ? stored : static_cast<uint64_t>(f.audioSize)));
  }
  appendFrames(out, spec, frames, SIZE_MAX);
  return out;
}

std::vector<uint8_t> buildGor(const MovieSpec& spec, const std::vector<MovieFrameData>& frames) {
  std::vector<uint8_t> out;
  appendGorHeader(out, spec, spec.audioChunkBytes, spec.previewAudio,
                  static_cast<uint32_t>(frames.size()));
  appendFrames(out, spec, frames, SIZE_MAX);
  return out;
}

std::vector<uint8_t> buildLub(const MovieSpec& spec, const std::vector<MovieFrameData>& frames) {
  const std::size_t frameCount = std::min<std::size_t>(frames.size(), 0xFFFF);
  const std::vector<MovieFrameData> kept(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frameCount));
  std::vector<uint8_t> out;
  appendText(out, "LUB001");
  appendZeros(out, 4);
  out.push_back(0);  // revision
  out.push_back(4);
  appendU16(out, static_cast<uint32_t>(frameCount));
  appendU32(out, (spec.audioChunkBytes & 0x3FFFFFFFu) | (spec.packedAudio ? 0x40000000u : 0));
  appendZeros(out, 4 + 23 + 4);
  appendGorHeader(out, spec, static_cast<uint32_t>(spec.previewAudio.size()), spec.previewAudio,
                  static_cast<uint32_t>(frameCount));
  for (const MovieFrameData& f : kept)
    appendU16(out, static_cast<uint32_t>(std::min<std::size_t>(f.video.size(), 0xFFFF)));
  appendFrames(out, spec, kept, 0xFFFF);
  return out;
}

}  // namespace

std::vector<uint8_t> buildMovie(const MovieSpec& spec, const std::vector<MovieFrameData>& frames) {
  switch (spec.container) {
    case GOR:
      return buildGor(spec, frames);
    case LUB:
      return buildLub(spec, frames);
    case QEM:
      break;
  }
  return buildQem(spec, frames);
}

bool writeMovie(const std::string& path, const MovieSpec& spec,
                const std::vector<MovieFrameData>& frames) {
  const std::vector<uint8_t> bytes = buildMovie(spec, frames);
  std::FILE* out = korvel::openStdioFile(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

uint16_t storedPixel(uint32_t red5, uint32_t green6, uint32_t blue5) {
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

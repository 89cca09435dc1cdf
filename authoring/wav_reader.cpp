#include "authoring/wav_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The format chunk's body: 16-bit PCM (or the extensible format's PCM), mono or stereo.
bool parseFormat(const uint8_t* f, uint32_t length, PcmAudio& audio, std::string& error) {
  uint16_t format = le16(f);
  if (format == 0xFFFE && length >= 40) format = le16(f + 24);  // extensible: the sub-format's code
  audio.channels = le16(f + 2);
  audio.rate = le32(f + 4);
  const uint16_t bits = le16(f + 14);
  if (format != 1 || bits != 16) {
    error = "WAVE sound must be 16-bit PCM";
    return false;
  }
  if (audio.channels != 1 && audio.channels != 2) {
    error = "WAVE sound must be mono or stereo";
    return false;
  }
  return true;
}

}  // namespace

bool parseWav(const std::vector<uint8_t>& bytes, PcmAudio& audio, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  const size_t size = bytes.size();
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = bytes.data() + pos;
    const uint32_t length = le32(chunk + 4);
    const size_t body = pos + 8;
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > available) {
        error = "WAVE format chunk is too short";
        return false;
      }
      if (!parseFormat(bytes.data() + body, length, audio, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "WAVE data before its format";
        return false;
      }
      // A data length past the file's end (a stream written without its final size)
      // takes what the file holds.
      const size_t dataBytes = length > available ? available : length;
      const size_t count = dataBytes / 2 / audio.channels * audio.channels;
      audio.samples.resize(count);
      for (size_t i = 0; i < count; ++i) audio.samples[i] = static_cast<int16_t>(le16(bytes.data() + body + 2 * i));
      return true;
    }
    if (length > available) break;
    pos = body + length + (length & 1);
  }
  error = haveFormat ? "WAVE file has no data" : "WAVE file has no format";
  return false;
}

bool readWav(const std::string& path, PcmAudio& audio, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + path;
    return false;
  }
  return parseWav(bytes, audio, error);
}

}  // namespace korvel

namespace korvel {

WavStream::~WavStream() {
  if (file != nullptr) std::fclose(file);
}

bool WavStream::open(const std::string& path, std::string& error) {
  file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  if (std::fseek(file, 0, SEEK_END) != 0) {
    error = "cannot read " + path + " (not a file)";
    return false;
  }
  const long end = std::ftell(file);
  uint8_t head[12];
  if (end < 12 || std::fseek(file, 0, SEEK_SET) != 0 || std::fread(head, 1, 12, file) != 12 ||
      std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(end);
  bool haveFormat = false;
  uint64_t pos = 12;
  while (pos + 8 <= size) {
    uint8_t chunk[8];
    if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) break;
    const uint32_t length = le32(chunk + 4);
    const uint64_t body = pos + 8;
    const uint64_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[40] = {};
      if (length < 16 || length > available || std::fread(f, 1, std::min<uint32_t>(length, 40), file) < 16) {
        error = "WAVE format chunk is too short";
        return false;
      }
      if (!parseFormat(f, length, format, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "WAVE data before its format";
        return false;
      }
      // A data length past the file's end (a stream written without its final size)
      // takes what the file holds.
      const uint64_t dataBytes = length > available ? available : length;
      dataOffset = body;
      frames = dataBytes / 2 / format.channels;
      return true;
    }
    if (length > available) break;
    pos = body + length + (length & 1);
  }
  error = haveFormat ? "WAVE file has no data" : "WAVE file has no format";
  return false;
}

bool WavStream::read(uint64_t first, std::size_t count, int16_t* out) {
  const std::size_t channels = format.channels;
  const uint64_t have = first < frames ? std::min<uint64_t>(count, frames - first) : 0;
  std::fill(out + have * channels, out + count * channels, int16_t{0});
  if (have == 0) return true;
  buffer.resize(have * channels * 2);
  if (std::fseek(file, static_cast<long>(dataOffset + first * channels * 2), SEEK_SET) != 0 ||
      std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size())
    return false;
  for (std::size_t i = 0; i < have * channels; ++i) out[i] = static_cast<int16_t>(le16(buffer.data() + 2 * i));
  return true;
}

}  // namespace korvel

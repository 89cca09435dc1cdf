#include "authoring/wav_reader.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace korvel {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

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
      const uint8_t* f = bytes.data() + body;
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
  FILE* f = korvel::openStdioFile(path.c_str(), "rb");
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

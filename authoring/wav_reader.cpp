/*
 * Turns RIFF WAVE bytes into interleaved 16-bit samples, from memory, from a whole file or piece
 * by piece from an open one. One chunk walk serves them all: it fetches bytes through a callback,
 * checks the format and yields where the samples start and how many whole frames there are. A
 * stream keeps these results from open, and read relies on them, so open must succeed first.
 * Reading a whole file is a single stream read starting at frame 0.
 */
#include "authoring/wav_reader.h"
#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace korvel {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads n bytes at offset into out; false when the source cannot.
using ReadAt = std::function<bool(uint64_t offset, std::size_t n, uint8_t* out)>;

// The format chunk's body: 16-bit PCM (or the extensible format's PCM), mono or stereo.
bool parseFormat(const uint8_t* f, uint32_t length, PcmAudio& audio, std::string& error) {
  uint16_t format = le16(f);
  // The sub-format code lies at byte 24 of the extensible layout, so it is looked at only when the
  // chunk has the full 40 bytes.
  if (format == 0xFFFE && length >= 40) format = le16(f + 24);  // extensible: the sub-format's code
  audio.channels = le16(f + 2);
  audio.rate = le32(f + 4);
  const uint16_t bits = le16(f + 14);
  if (format != 1 || bits != 16) {
    error = "WAVE sound must be 16-bit PCM";
    return false;
  }
  // Besides limiting the layouts, this keeps channels from being zero when findWavData divides by
  // it.
  if (audio.channels != 1 && audio.channels != 2) {
    error = "WAVE sound must be mono or stereo";
    return false;
  }
  return true;
}

// Walks the chunks of a WAVE file of size bytes up to its data: the format into
// format, where the samples start and how many whole sample frames there are.
bool findWavData(uint64_t size, const ReadAt& readAt, PcmAudio& format, uint64_t& dataOffset, uint64_t& frames,
                 std::string& error) {
  uint8_t head[12];
  if (size < 12 || !readAt(0, 12, head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  uint64_t pos = 12;
  while (pos + 8 <= size) {
    uint8_t chunk[8];
    if (!readAt(pos, 8, chunk)) break;
    const uint32_t length = le32(chunk + 4);
    const uint64_t body = pos + 8;
    // Cannot wrap below zero, as the loop condition has checked that the 8-byte chunk header fits.
    const uint64_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[40] = {};
      // At most 40 bytes are read, the size of f, however long the chunk says it is; a 16-byte
      // chunk leaves the rest zero.
      if (length < 16 || length > available || !readAt(body, std::min<uint32_t>(length, 40), f)) {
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
      // Leftover bytes are dropped: 1,003 bytes of stereo make 501 samples and so 250 frames.
      frames = dataBytes / 2 / format.channels;
      return true;
    }
    if (length > available) break;
    // Chunks start on even offsets, so an odd length is followed by a pad byte: a body at 20 with
    // length 5 puts the next chunk at 26.
    pos = body + length + (length & 1);
  }
  error = haveFormat ? "WAVE file has no data" : "WAVE file has no format";
  return false;
}

void decodeSamples(const uint8_t* bytes, std::size_t count, int16_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(le16(bytes + 2 * i));
}

}  // namespace

bool parseWav(const std::vector<uint8_t>& bytes, PcmAudio& audio, std::string& error) {
  const ReadAt readAt = [&bytes](uint64_t offset, std::size_t n, uint8_t* out) {
    // Comparing n with what is left, instead of adding it to offset, keeps a huge value from
    // wrapping round.
    if (offset > bytes.size() || n > bytes.size() - offset) return false;
    std::memcpy(out, bytes.data() + offset, n);
    return true;
  };
  uint64_t dataOffset = 0, frames = 0;
  if (!findWavData(bytes.size(), readAt, audio, dataOffset, frames, error)) return false;
  audio.samples.resize(frames * audio.channels);
  decodeSamples(bytes.data() + dataOffset, audio.samples.size(), audio.samples.data());
  return true;
}

bool readWav(const std::string& path, PcmAudio& audio, std::string& error) {
  WavStream stream;
  // A failed open returns before audio is touched, whereas parseWav may already have set its
  // channels and rate.
  if (!stream.open(path, error)) return false;
  audio = stream.format;
  audio.samples.resize(stream.frames * audio.channels);
  if (!stream.read(0, stream.frames, audio.samples.data())) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

WavStream::~WavStream() {
  if (file != nullptr) std::fclose(file);
}

bool WavStream::open(const std::string& path, std::string& error) {
  // The file stays open for later reads, and after a failed parse too; the destructor closes it.
  file = korvel::openStdioFile(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) != 0 || (end = std::ftell(file)) < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  const ReadAt readAt = [this](uint64_t offset, std::size_t n, uint8_t* out) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
  };
  return findWavData(static_cast<uint64_t>(end), readAt, format, dataOffset, frames, error);
}

bool WavStream::read(uint64_t first, std::size_t count, int16_t* out) {
  const std::size_t channels = format.channels;
  const uint64_t have = first < frames ? std::min<uint64_t>(count, frames - first) : 0;
  // Silence goes in before the file is read: with 100 frames, asking for 20 from frame 90 gives 10
  // from the file and 10 silent. If the read then fails, the part meant for file samples is left
  // as it was.
  std::fill(out + have * channels, out + count * channels, int16_t{0});
  if (have == 0) return true;
  buffer.resize(have * channels * 2);
  // Seeking on each call lets pieces be read in any order.
  if (std::fseek(file, static_cast<long>(dataOffset + first * channels * 2), SEEK_SET) != 0 ||
      std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size())
    return false;
  decodeSamples(buffer.data(), have * channels, out);
  return true;
}

}  // namespace korvel

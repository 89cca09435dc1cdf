/*
 * Writes a line of timings and a picture checksum for a presented frame, to a file or to a sink
 * function. Opening either one closes the other, so at most one is set. presentLogPassStarted
 * fixes the time origin; presentLogFrame then reads the clock, the sound position and the visible
 * picture. A write error does not interrupt the playback: the first one is kept and reported when
 * the log is closed.
 */
#include "app/present_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/playback_bindings.h"
#include "app/playback_state.h"
#include "base/crc32.h"
#include "platform/clock.h"
#include "display/display_device.h"
#include "settings/player_settings.h"
#include "sound/sound_stream.h"
#include "platform/file.h"

namespace korvel {

namespace {
FILE* logFile = nullptr;
void (*logSink)(const char* line) = nullptr;
std::string logPath;
int logError = 0;  // the first write error's errno (0: none)
int64_t passStartMicros = 0;
bool passStarted = false;
// Kept between frames, so that pictures of the same size reuse its memory.
std::vector<uint8_t> pictureBytes;
}  // namespace

bool openPresentLog(const std::string& path) {
  closePresentLog();
  logFile = korvel::openStdioFile(path.c_str(), "w");
  if (logFile == nullptr) {
    std::fprintf(stderr, "korvel: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  logPath = path;
  logError = 0;
  return true;
}

void openPresentLogSink(void (*sink)(const char* line)) {
  closePresentLog();
  logSink = sink;
}

bool closePresentLog() {
  logSink = nullptr;
  if (logFile == nullptr) return true;
  // Buffered data may fail to reach the file only at the close, so its result counts too, but an
  // earlier error stays as the first cause. EIO stands in for an errno of 0, which would read as
  // no error.
  if (std::fclose(logFile) != 0 && logError == 0) logError = errno != 0 ? errno : EIO;
  logFile = nullptr;
  if (logError != 0) {
    std::fprintf(stderr, "korvel: cannot write %s: %s\n", logPath.c_str(), std::strerror(logError));
    return false;
  }
  return true;
}

bool presentLogEnabled() { return logFile != nullptr || logSink != nullptr; }

void presentLogPassStarted() {
  passStartMicros = monotonicMicros();
  passStarted = true;
}

std::string formatPresentLine(int64_t index, double sincePassMs, double audioMs, int32_t dropped, uint32_t crc) {
  char line[128];
  std::snprintf(line, sizeof line, "%lld\t%.3f\t%.3f\t%d\t%08x", static_cast<long long>(index), sincePassMs,
                audioMs, dropped, crc);
  return line;
}

void presentLogFrame(int64_t index) {
  if (!presentLogEnabled()) return;
  // Microseconds become milliseconds: 1234567 gives 1234.567. Without a pass started there is no
  // origin, so the field is -1 as for the preview.
  const double sincePass = (index < 0 || !passStarted) ? -1.0 : (monotonicMicros() - passStartMicros) / 1000.0;
  const double audio = playbackState.soundActive.load(std::memory_order_relaxed) == 1 ? playedMilliseconds() : -1.0;
  const size_t pixels = static_cast<size_t>(playerSettings.screenWidth) * playerSettings.screenHeight;
  pictureBytes.resize(pixels * 2);
  // Stays 0, printed as 00000000, when no picture can be read.
  uint32_t crc = 0;
  if (pixels != 0 && readVisiblePicture(reinterpret_cast<uint16_t*>(pictureBytes.data()))) {
    // The pixels are 16-bit values in memory; the log's byte order is low byte first.
    for (size_t i = 0; i < pixels; ++i) {
      uint16_t v;
      __builtin_memcpy(&v, &pictureBytes[i * 2], 2);
      pictureBytes[i * 2] = static_cast<uint8_t>(v & 0xFF);
      pictureBytes[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
    crc = crc32(0, pictureBytes.data(), pictureBytes.size());
  }
  const std::string line = formatPresentLine(index, sincePass, audio, playbackState.droppedCount, crc);
  if (logSink != nullptr) {
    logSink(line.c_str());
    return;
  }
  // Flushed after the line, so that the lines logged so far are handed to the system even if the
  // program ends abruptly.
  if ((std::fprintf(logFile, "%s\n", line.c_str()) < 0 || std::fflush(logFile) != 0) && logError == 0) {
    logError = errno != 0 ? errno : EIO;
  }
}

}  // namespace korvel

// The present log: one line per drawn frame step, for tests and measurements.
//
// Each line has five tab-separated fields: the frame index (-1 for the preview);
// milliseconds since frame 0 of the current pass was stepped (monotonic clock, three
// decimals, negative for the preview); milliseconds of audio played since the stream
// buffer started, wraps counted (-1 without sound); droppedCount so far; the CRC-32 of
// the visible picture (screenWidth x screenHeight pixels from the top row, each pixel
// as two bytes low byte first, no padding) as 8 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Starts writing to path (truncating it); false, with the path and the reason on
// standard error, when it cannot be created.
bool openPresentLog(const std::string& path);
// Hands each line (without the line feed) to sink instead of a file, from the thread that
// presents; the browser edition passes them on to its page.
void openPresentLogSink(void (*sink)(const char* line));
// Closes the log; false, with the path and the reason on standard error, when a write,
// flush or the close failed since it was opened (true when no log was open).
bool closePresentLog();
bool presentLogEnabled();

// Frame 0 of a pass is being stepped: the time origin of the second field.
void presentLogPassStarted();
// Writes the line for frame index (or -1) right after it was presented.
void presentLogFrame(int64_t index);

// Formats one line (without the line feed); pure, for tests.
std::string formatPresentLine(int64_t index, double sincePassMs, double audioMs, int32_t dropped, uint32_t crc);

}  // namespace korvel

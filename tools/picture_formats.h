// Display pixels (5-6-5) as 8-bit RGB and as YUV4MPEG2 frames, for korvel-tool export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tool {

// 8-bit RGB bytes of count 5-6-5 pixels (each component's top bits repeated below it).
std::vector<uint8_t> rgb24FromRgb565(const uint16_t* pixels, size_t count);
// The stream header: size, frame rate timeBase / framePeriod (reduced), pixel aspect
// 5:4 for wide pictures, 4:4:4 sampling.
std::string y4mHeader(uint32_t width, uint32_t height, uint32_t timeBase, uint32_t framePeriod, bool wide);
// "FRAME\n" and the Y, U and V planes (BT.601, limited range) of one picture.
std::vector<uint8_t> y4mFrame(const uint16_t* pixels, uint32_t width, uint32_t height);
// "all", or a comma list of frame numbers and ranges A-B, each below frameCount.
// false for anything else.
bool parseFrameList(const std::string& text, uint32_t frameCount, std::vector<bool>& chosen);

}  // namespace korvel::tool

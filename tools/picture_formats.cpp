/*
 * Prepares pictures for export and reads the user's choice of frames. A stream is one y4mHeader
 * followed by a y4mFrame for each picture, all with the header's width and height, since the
 * frames carry no size themselves. y4mFrame goes through rgb24FromRgb565 before computing its
 * planes. parseFrameList stands apart and yields one flag per frame.
 */
#include "tools/picture_formats.h"

#include <algorithm>
#include <numeric>

#include "codec/display_rgb.h"
#include "tools/read_all.h"

namespace korvel::tool {

std::vector<uint8_t> rgb24FromRgb565(const uint16_t* pixels, size_t count) {
  return rgb24FromDisplayPixels(pixels, count, 0);
}

std::string y4mHeader(uint32_t width, uint32_t height, uint32_t timeBase, uint32_t framePeriod, bool wide) {
  const uint32_t d = std::gcd(timeBase, framePeriod);
  // A rate of 60 / 2 is written as 30:1. The gcd is 0 only when both values are 0; 60:1 then
  // stands in and avoids a division by zero.
  const uint32_t num = d == 0 ? 60 : timeBase / d, den = d == 0 ? 1 : framePeriod / d;
  return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" + std::to_string(num) + ":" +
         std::to_string(den) + " Ip A" + (wide ? "5:4" : "1:1") + " C444\n";
}

std::vector<uint8_t> y4mFrame(const uint16_t* pixels, uint32_t width, uint32_t height) {
  const size_t n = static_cast<size_t>(width) * height;
  const std::vector<uint8_t> rgb = rgb24FromRgb565(pixels, n);
  static const char kTag[] = "FRAME\n";
  // Six bytes hold the tag without its terminating zero, then come three planes of n bytes,
  // because 4:4:4 keeps chroma at full size.
  std::vector<uint8_t> out(6 + 3 * n);
  std::copy(kTag, kTag + 6, out.begin());
  uint8_t* y = out.data() + 6;
  uint8_t* u = y + n;
  uint8_t* v = u + n;
  for (size_t i = 0; i < n; ++i) {
    const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    // The weights are scaled by 256 and the 128 rounds. White gives (220 * 255 + 128) >> 8 = 219,
    // plus 16 is 235; black gives 16.
    y[i] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    // The weights in each chroma row add up to 0, so any grey gives 128. Pure blue gives 112 + 128
    // = 240.
    u[i] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    v[i] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
  }
  return out;
}

bool parseFrameList(const std::string& text, uint32_t frameCount, std::vector<bool>& chosen) {
  chosen.assign(frameCount, text == "all");
  if (text == "all") return true;
  size_t start = 0;
  bool any = false;
  // With "1,4-6" the first item is "1" and start becomes 2; the next is "4-6" and start becomes 6,
  // past the length of 5. The <= also passes on the empty item after a trailing comma.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    const size_t dash = item.find('-');
    uint32_t first = 0, last = 0;
    if (dash == std::string::npos) {
      // The limit stays one below the largest uint32_t, since k <= last could never become false
      // at that value.
      if (!parseNumber(item, 0, 0xFFFFFFFEu, first)) return false;
      last = first;
    } else if (!parseNumber(item.substr(0, dash), 0, 0xFFFFFFFEu, first) ||
               !parseNumber(item.substr(dash + 1), first, 0xFFFFFFFEu, last)) {
      return false;
    }
    // Checked before any flag of this item is set, as chosen has just frameCount entries. Flags
    // from earlier items stay set when false is returned.
    if (last >= frameCount) return false;
    for (uint32_t k = first; k <= last; ++k) chosen[k] = true;
    any = true;
    start = comma + 1;
  }
  return any;
}

}  // namespace korvel::tool

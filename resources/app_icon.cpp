/*
 * Draws the icon pixel by pixel into a zeroed buffer. Each pixel's centre becomes u and v between
 * 0 and 1, so one set of proportions serves each size, and later shapes overwrite earlier ones.
 */
#include "resources/app_icon.h"

#include <algorithm>
#include <cmath>

namespace korvel {

std::vector<uint8_t> appIconRgba(int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
  const double s = size;
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
    p[0] = r; p[1] = g; p[2] = b; p[3] = a;
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) / s;
      const double v = (y + 0.5) / s;
      // Rounded dark frame.
      const double dx = std::max({0.12 - u, u - 0.88, 0.0});
      const double dy = std::max({0.06 - v, v - 0.94, 0.0});
      // Pixels within 0.06 of the inner rectangle form the frame, which rounds its corners; those
      // beyond stay transparent.
      if (std::hypot(dx, dy) > 0.06) continue;
      put(x, y, 24, 26, 34, 255);
      // Sprocket holes down both sides.
      const bool side = u < 0.2 || u > 0.8;
      // The fraction restarts six times down the height, giving six holes a side.
      const double hole = std::fmod(v * 6.0, 1.0);
      if (side && hole > 0.3 && hole < 0.7 && ((u > 0.09 && u < 0.15) || (u > 0.85 && u < 0.91))) {
        put(x, y, 230, 230, 220, 255);
        continue;
      }
      // The picture area, a warm gradient, with a white play triangle.
      if (u > 0.22 && u < 0.78 && v > 0.14 && v < 0.86) {
        const uint8_t r = static_cast<uint8_t>(220 - 80 * v);
        const uint8_t g = static_cast<uint8_t>(90 + 60 * u);
        const uint8_t b = static_cast<uint8_t>(40 + 120 * v);
        put(x, y, r, g, b, 255);
        // tx goes from 0 at u = 0.38 to 1 at the tip, u = 0.70, while the half-height falls from
        // 0.22 to 0.
        const double tx = (u - 0.38) / 0.32;
        const double ty = std::fabs(v - 0.5) / 0.22;
        if (tx >= 0 && tx <= 1 && ty <= 1 - tx) put(x, y, 250, 250, 245, 255);
      }
    }
  }
  return px;
}

}  // namespace korvel

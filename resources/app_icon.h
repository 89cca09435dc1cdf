// The program's icon, drawn in code: a film frame with a play triangle.
// Used for the window icon and written as PNG files for the desktop's icon theme.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// size x size pixels, RGBA bytes, rows from the top.
std::vector<uint8_t> appIconRgba(int size);

}  // namespace korvel

// Encoder for the LUB codec: code bytes of two 4-bit codes (copies, literal-run starts
// and the end code) with literal runs whose last pixel carries the end mark in bit 0.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// picture and previous hold stored pixels as a LUB movie can show them (bit 0 clear,
// see lubPicture); a set bit 0 is cleared. previous == nullptr: only codes that name
// the picture being built (see encodeNibbleFrame). The chunk has the fewest bytes over
// all choices of copies and literal runs, and ends with the end code.
std::vector<uint8_t> encodeLubFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height);

}  // namespace korvel

// Turning input pictures into stored pixels, and finding the copy codes that fit.
//
// Input pictures are 16-bit 5-6-5 values (red high, as rawvideo rgb565le holds them).
// A stored pixel keeps all 16 bits of such a value (green's sixth bit in bit 0), so
// raw, nibble and run movies decode back to exactly their input. LUB literals use bit 0
// as the end-of-run mark, so a LUB movie holds green with its lowest bit cleared.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/ref_offsets.h"

namespace korvel {

// A 5-6-5 value as a stored pixel P (green 5 in bits 15-11, red 10-6, blue 5-1, green's
// lowest bit in bit 0).
uint16_t storedFromRgb565(uint16_t rgb565);
// The 5-6-5 value a stored pixel shows as (the inverse of storedFromRgb565).
uint16_t rgb565FromStored(uint16_t stored);
// The stored pixels of a picture of 5-6-5 values.
std::vector<uint16_t> storedPicture(const uint16_t* rgb565, uint32_t pixelCount);
// The same picture as a LUB movie can hold it: green's lowest bit (P bit 0) cleared.
std::vector<uint16_t> lubPicture(const std::vector<uint16_t>& stored);

// For every pixel position, a bit per code of `codes` (kQemRefBase or kLubRefBase) that
// copies exactly the target pixel there, limited to the codes in `allowed` (bit k: code
// k) and to pixels inside the pictures: a current-picture code must name an earlier
// pixel, a previous-picture code one of the picture's pixels. previous == nullptr: no
// previous picture (the first frame).
std::vector<uint16_t> matchingCodes(const uint16_t* target, const uint16_t* previous, uint32_t width,
                                    uint32_t height, const RefBaseEntry* codes, uint16_t allowed);

}  // namespace korvel

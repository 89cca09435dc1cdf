// Encoders for the two compressed codings of QEM movies: the nibble codec and the run
// codec. Each takes the picture to code and the picture decoded before it, both as
// stored pixels, and returns the chunk exactly as the decoders read it.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// previous == nullptr: only codes that name the picture being built are used, so the
// chunk decodes the same whatever the frame buffers held before (the first frame of a
// pass: zeros, the preview, or the last picture of the pass before).
std::vector<uint8_t> encodeNibbleFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                       uint32_t height);
// Fewest bytes over all splits into literal runs and copy runs of 1 to 16 pixels.
std::vector<uint8_t> encodeRunFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height);
// The smaller of the two. The nibble codec leaves the last pixel of an odd-sized
// picture unwritten (it keeps the picture of two frames back), so odd sizes always get
// the run codec.
std::vector<uint8_t> encodeQemFrame(const uint16_t* picture, const uint16_t* previous, uint32_t width,
                                    uint32_t height);

}  // namespace korvel

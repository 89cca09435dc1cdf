// The frame codings: raw pictures and the nibble, run and LUB codecs.
//
// Every decoder takes the chunk and its length and the picture's size, and keeps inside
// them: it never reads past the chunk or the picture buffers and never writes past the
// picture. What a damaged chunk decodes to is fixed:
// - decoding stops at the first pixel whose input the chunk does not hold (a code, a
//   literal or an opcode), and at the picture's end; the pixels from there on keep what
//   the target held;
// - a copy that names a pixel outside the picture yields black (0);
// - bytes after the last one a chunk uses (padding, anything after an end code or after
//   the picture is complete) are ignored.
// Each decoder returns the number of pixels it wrote, from the picture's first pixel on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/pixel_lut.h"
#include "codec/ref_offsets.h"

namespace korvel {

// The pictures a compressed codec works on: it writes current and copies from current
// and previous, each width x height display pixels with rows packed without gaps.
struct CodecPictures {
  uint16_t* current;
  const uint16_t* previous;
  uint32_t width;
  uint32_t height;
};

// A raw picture: width x height stored pixels, rows from the top, each from the left,
// converted into target, whose rows lie pitch pixels apart (pitch >= width; a smaller
// pitch converts nothing). A short chunk converts the whole pixels it holds. A table
// built for a layout converts by arithmetic in wide registers (codec/raw_kernels.h),
// any other table one load per pixel.
std::size_t convertRawFrame(const uint8_t* chunk, std::size_t length, uint16_t* target,
                            uint32_t width, uint32_t height, int32_t pitch, const PixelLut& lut);
// The same, always one table load per pixel: the plain form the others must match.
std::size_t convertRawFrameByTable(const uint8_t* chunk, std::size_t length, uint16_t* target, uint32_t width,
                                   uint32_t height, int32_t pitch, const PixelLut& lut);

// Nibble chunk: 4 zero bytes, width x height / 2 code bytes (high nibble first; 0 is the
// next literal, 1-15 a copy code), then the literal pixels. An odd pixel count leaves
// the last pixel as it was.
std::size_t decodeNibbleFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                              const RefOffsetTable& refs, const PixelLut& lut);
std::size_t decodeNibbleFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                     const RefOffsetTable& refs, const PixelLut& lut);
// The block forms one by one, for tests and benchmarks: form 0 is the portable one, the
// last (decodeNibbleFrameForms() - 1) the widest this processor runs (on x86 with AVX2:
// blocks of literals and one copy code put together by byte shuffles), which
// decodeNibbleFrame takes; a larger number means the last.
std::size_t decodeNibbleFrameForm(std::size_t form, const uint8_t* chunk, std::size_t length,
                                  const CodecPictures& pictures, const RefOffsetTable& refs, const PixelLut& lut);
std::size_t decodeNibbleFrameForms();

// Run chunk: N (big-endian, signed; N <= 0 decodes nothing), N opcodes, then the literal
// pixels. Opcode high nibble 0: the next n + 1 literals; 1-15: n + 1 pixels by that copy
// code, each copied after the one before it is written.
std::size_t decodeRunFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut);
std::size_t decodeRunFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                  const RefOffsetTable& refs, const PixelLut& lut);

// LUB chunk: code bytes, high nibble first; 0-12 and 15 copy one pixel, 13 starts a
// literal run (the pixels up to and including the first with bit 0 of its second byte
// set, which is converted with that bit cleared), 14 ends the picture. A chunk without
// an end code ends at the chunk's end or the picture's end.
std::size_t decodeLubFrame(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                           const RefOffsetTable& refs, const PixelLut& lut);
std::size_t decodeLubFrameByTable(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                                  const RefOffsetTable& refs, const PixelLut& lut);

// Each decoder has two forms. The ...ByTable one goes pixel by pixel with one table load
// per literal: the plain form, also taken for a table of unknown layout and for pictures
// the other cannot take (overlapping buffers, one pixel wide). The other (the one
// decodeFrame calls) works in blocks of 16 pixels and converts literals by bit moves,
// and gives exactly the same pictures and counts for every chunk.

// Copies height rows of width pixels from the packed source into target, whose rows lie
// pitch pixels apart (pitch >= width; a smaller pitch copies nothing).
void copyFrameToSurface(const uint16_t* source, uint16_t* target, uint32_t width, uint32_t height,
                        int32_t pitch);

// Copies count 16-bit pixels.
void copyPixels(uint16_t* target, const uint16_t* source, std::size_t count);

}  // namespace korvel

// A simple encoder for the frame codings, for fixtures and benchmarks: it turns pictures
// of stored pixel values into raw, nibble, run and LUB chunks that a correct decoder
// decodes back to the same pictures.
//
// The encoder keeps the decoder's view of the two pictures itself: `previous` is the
// picture the decoder will hold as its previous one (stored values; zeros before the
// first compressed frame). A copy is used wherever some copy code names a pixel of the
// same value (a pixel outside the picture counts as 0), so the chunks exercise copies
// from both pictures and runs of repeats.
#pragma once

#include <cstdint>
#include <vector>

#include "movie/movie_info.h"

namespace korvel::test {

// A moving test pattern of stored pixel values: a static gradient, flat rows, a square
// that moves one pixel right per frame, pixels that change every frame, and in frame 0
// two black rows at the bottom.
std::vector<uint16_t> testPattern(uint32_t width, uint32_t height, uint32_t frame);

// Two bytes per pixel, high byte first.
std::vector<uint8_t> encodeRaw(const std::vector<uint16_t>& picture);
std::vector<uint8_t> encodeNibble(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& previous,
                                  uint32_t width, uint32_t height);
std::vector<uint8_t> encodeRun(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& previous,
                               uint32_t width, uint32_t height);
// LUB literals carry the run's end mark in bit 0, so the picture's bit 0 is dropped:
// use lubPicture() for what the decoder gives back.
std::vector<uint8_t> encodeLub(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& previous,
                               uint32_t width, uint32_t height);
std::vector<uint16_t> lubPicture(std::vector<uint16_t> picture);

// The display pixels of a picture of stored values in one layout.
std::vector<uint16_t> displayPicture(const std::vector<uint16_t>& picture, int rgb555);

// A small movie made of testPattern frames in one coding, as chunks.
struct EncodedMovie {
  MovieInfo info;
  std::vector<uint16_t> preview;              // stored values
  std::vector<uint8_t> previewChunk;          // raw
  std::vector<std::vector<uint16_t>> frames;  // stored values as decoded
  std::vector<std::vector<uint8_t>> chunks;
};
enum class TestCoding { Raw, Nibble, Run, Lub };
// Frames are encoded against a zero-filled previous picture before the first frame.
EncodedMovie encodeTestMovie(TestCoding coding, uint32_t width, uint32_t height, uint32_t frameCount);

}  // namespace korvel::test

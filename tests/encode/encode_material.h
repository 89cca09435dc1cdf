// Pictures for the encoder tests: a synthetic moving scene built in code, and ffmpeg's
// testsrc pattern when ffmpeg is installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

// frameCount pictures of 5-6-5 values, frame after frame: a gradient background, a
// square moving right and down, a flat band, and a few pixels that change every frame.
std::vector<uint16_t> movingScene(uint32_t width, uint32_t height, uint32_t frameCount);
// Pseudo-random 5-6-5 values (hardly any copies fit).
std::vector<uint16_t> noisePictures(uint32_t width, uint32_t height, uint32_t frameCount, uint32_t seed);

bool haveFfmpeg();
// Runs ffmpeg with the arguments (output file last); false when it fails.
bool runFfmpeg(const std::string& arguments);
// ffmpeg's testsrc pattern as 5-6-5 pictures (empty when ffmpeg fails).
std::vector<uint16_t> testsrcPictures(uint32_t width, uint32_t height, uint32_t frameCount);

}  // namespace korvel::test

// The demo movie: moving shapes and a frame counter with a sound track that follows
// the picture, so that a person can see and hear whether picture and sound agree.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/movie_writer.h"

namespace korvel::tool {

struct DemoOptions {
  uint32_t seconds = 20;
  uint32_t rate = 48000;  // samples per second, stereo
};

// The picture of frame k as stored pixel values, 128 x 120.
std::vector<uint16_t> demoPicture(uint32_t frame);
// Frame k's sound: rate / 60 stereo sample frames, as interleaved left/right values.
std::vector<int16_t> demoSound(uint32_t frame, uint32_t rate);
// The frames at which the ball touches the floor (the picture flashes, the sound clicks).
bool demoBounceFrame(uint32_t frame);

// A GOR movie of the demo (raw pictures, 16-bit stereo sound).
void buildDemoGor(const DemoOptions& options, MovieSpec& spec, std::vector<MovieFrameData>& frames);

// The demo through the movie encoder in any container: LUB (compressed pictures, 4-bit
// ADPCM sound) by default; QEM raw or compressed, GOR raw, both with 16-bit sound.
// 1, or 0 with LastError set.
int buildDemoMovie(const DemoOptions& options, ContainerKind container, bool compressed, MovieSpec& spec,
                   std::vector<MovieFrameData>& frames);

}  // namespace korvel::tool

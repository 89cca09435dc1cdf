// The frame step: draw the decoded frame, start the sound with frame 0, wait until the
// frame is due and present it. Pacing follows the audio clock when the movie has sound
// and the tick counter otherwise.
#pragma once

#include <cstdint>

namespace korvel {

// The drop test made before decoding the frame at showIndex.
bool shouldDropFrame();
// Draws (unless dropped), starts the sound on frame 0, paces and presents; always moves
// showIndex on by one. preview is 1 only for the preview picture.
void frameStep(int preview);
// Waits until the frame at showIndex is due.
void paceFrame();

// Pure form of the tick schedule: milliseconds after the origin at which frame
// (showIndex) is due, truncated; 0 or less means at once.
int64_t dueMilliseconds(uint32_t showIndex, int32_t originFrame, uint32_t framePeriod, uint32_t timeBase);

}  // namespace korvel

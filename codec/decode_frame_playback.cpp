// decodeFrame over the playback's instances. Kept apart from the pure form so that
// programs and tests without the display device do not pull in its symbols.
#include <algorithm>
#include <atomic>

#include "app/playback_state.h"
#include "codec/decode_frame.h"
#include "display/display_layout.h"

namespace korvel {

int decodeFrame(int preview) {
  const uint8_t* chunk = nullptr;
  std::size_t length = 0;
  if (frameRing.slots != nullptr && frameRing.slotCount > 0) {
    const uint32_t showIndex = frameRing.showIndex.load(std::memory_order_acquire);
    const uint32_t slot = showIndex % static_cast<uint32_t>(frameRing.slotCount);
    chunk = frameRing.slots[slot];
    if (frameRing.slotLengths != nullptr) {
      length = std::min(frameRing.slotLengths[slot], frameRing.slotBytes);
    }
  }
  const DecodeContext context{&theMovie.info,        &frameRing.currentFrame,
                              &frameRing.previousFrame, chunk,
                              length,                &pixelLut,
                              playbackState.dropFrame, displayLayout.softwareScale,
                              frameSurfaceLocker()};
  return decodeFrame(preview, context);
}

}  // namespace korvel

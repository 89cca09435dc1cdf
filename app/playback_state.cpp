/*
 * Defines the one playback state and ring that both threads share.
 */
#include "app/playback_state.h"

namespace korvel {

PlaybackState playbackState;
FrameRing frameRing;

}  // namespace korvel

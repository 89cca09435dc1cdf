// GOR and LUB sound type numbers and the audio format each stands for.
#include "base/last_error.h"
#include "movie/frame_tables.h"

namespace korvel {

namespace {

struct SoundType {
  uint32_t type;
  PcmFormat pcm;
};

constexpr SoundType kSoundTypes[] = {
    {0, {0, 0, 0}},         {2, {1, 1, 7800}},      {4, {1, 1, 15600}},
    {256, {2, 1, 32000}},   {257, {2, 1, 44100}},   {258, {2, 1, 48000}},
    {512, {2, 2, 32000}},   {513, {2, 2, 44100}},   {514, {2, 2, 48000}},
};

}  // namespace

int setSoundType(uint32_t type, PcmFormat& pcm) {
  for (const SoundType& row : kSoundTypes) {
    if (row.type == type) {
      pcm = row.pcm;
      return 1;
    }
  }
  setLastError("not support PCM type");
  return 0;
}

}  // namespace korvel

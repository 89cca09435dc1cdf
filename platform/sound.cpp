/*
 * Keeps the chosen sound table in an atomic pointer and falls back to sdlSoundOps while that
 * pointer is null.
 */
#include "platform/sound.h"

#include <atomic>

namespace korvel {

namespace {
std::atomic<const SoundOps*> chosen{nullptr};
}

void useSoundOps(const SoundOps* ops) { chosen.store(ops, std::memory_order_release); }

const SoundOps& soundOps() {
  const SoundOps* ops = chosen.load(std::memory_order_acquire);
  return ops != nullptr ? *ops : *sdlSoundOps();
}

}  // namespace korvel

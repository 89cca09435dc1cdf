/*
 * Forwards dialog requests to the DialogOps table registered last, and answers 0 or false while
 * there is none.
 */
#include "settings/open_dialog.h"

#include <atomic>

namespace korvel {

namespace {
std::atomic<const DialogOps*> choice{nullptr};
}

// Only the pointer is stored, so the table must outlive its use. The release store pairs with the
// acquire loads, making the table's earlier writes visible.
void useDialogOps(const DialogOps* ops) { choice.store(ops, std::memory_order_release); }

bool movieDialogAvailable() {
  const DialogOps* ops = choice.load(std::memory_order_acquire);
  return ops != nullptr && ops->available();
}

int openMovieDialog(char* path, int pathSize, int& fileOffset, PlayerSettings& settings) {
  const DialogOps* ops = choice.load(std::memory_order_acquire);
  if (ops == nullptr || path == nullptr || pathSize <= 0) return 0;
  return ops->open(path, pathSize, fileOffset, settings);
}

int openMovieDialog(char* path, int pathSize, int& fileOffset) {
  return openMovieDialog(path, pathSize, fileOffset, playerSettings);
}

}  // namespace korvel

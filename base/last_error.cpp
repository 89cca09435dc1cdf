/*
 * Keeps the pending message as one atomic pointer, so a new text replaces the old; the release
 * stores pair with the acquire load, making text written before the store visible to its reader.
 */
#include "base/last_error.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace korvel {

namespace {
std::atomic<const char*> pending{nullptr};
char textBuffer[2048];
}  // namespace

const char* lastError() { return pending.load(std::memory_order_acquire); }

void setLastError(const char* text) { pending.store(text, std::memory_order_release); }

void setLastErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(textBuffer, sizeof textBuffer, format, args);
  va_end(args);
  pending.store(textBuffer, std::memory_order_release);
}

void clearLastError() { pending.store(nullptr, std::memory_order_release); }

void reportReason(const char* format, ...) {
  // A local buffer leaves a pending text in textBuffer untouched.
  char line[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", line);
}

}  // namespace korvel

/*
 * Turns a std::system_error from thread creation into false; the exchange clears the test flag, so
 * one request fails one start.
 */
#include "platform/thread.h"

#include <atomic>
#include <system_error>

namespace korvel {

namespace {
std::atomic<bool> failNext{false};
}

bool startThread(std::thread& thread, void (*body)()) {
  if (failNext.exchange(false)) return false;
  try {
    thread = std::thread(body);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void failThreadStartForTests(bool fail) { failNext.store(fail); }

}  // namespace korvel

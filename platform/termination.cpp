#include "platform/termination.h"

#include <atomic>
#include <csignal>

namespace korvel {

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

extern "C" void onTerminationSignal(int sig) {
  int none = 0;
  if (!caught.compare_exchange_strong(none, sig)) {
    // The second request: the program did not end on the first one.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  std::signal(sig, onTerminationSignal);  // where a handler is reset on delivery
}

}  // namespace

void catchTerminationSignals() {
  std::signal(SIGINT, onTerminationSignal);
  std::signal(SIGTERM, onTerminationSignal);
}

int terminationSignal() { return caught.load(std::memory_order_acquire); }

void setTerminationSignalForTests(int sig) { caught.store(sig, std::memory_order_release); }

}  // namespace korvel

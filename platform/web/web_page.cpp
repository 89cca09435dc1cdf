#include "platform/web/web_page.h"

#include <emscripten/emscripten.h>

#include <condition_variable>
#include <mutex>
#include <string>

namespace korvel::web {

namespace {
std::mutex answerLock;
std::condition_variable answered;
bool hasAnswer = false;
int32_t answerValue = 0;

// Present log lines not yet taken by the page; the page takes them every few tens of
// milliseconds, so that a present costs no message and no script in the player's worker.
std::mutex presentLock;
std::string presentLines;
std::string takenLines;
}  // namespace

int pageStartupFlags() { return MAIN_THREAD_EM_ASM_INT({ return korvelWeb.startupFlags(); }); }

void presentLineToPage(const char* line) {
  std::lock_guard<std::mutex> hold(presentLock);
  presentLines += line;
  presentLines += '\n';
}

void storeConfigInPage(const char* configPath) {
  MAIN_THREAD_EM_ASM({ korvelWeb.storeConfig(UTF8ToString($0)); }, configPath);
}

void tellPageDone(int result) { MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.done($0); }, result); }

void expectPageAnswer() {
  std::lock_guard<std::mutex> hold(answerLock);
  hasAnswer = false;
}

int32_t waitForPageAnswer() {
  std::unique_lock<std::mutex> hold(answerLock);
  answered.wait(hold, [] { return hasAnswer; });
  hasAnswer = false;
  return answerValue;
}

}  // namespace korvel::web

// Called by the page (main thread) when the user closed the dialog or the message box.
extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_answer(int32_t value) {
  using namespace korvel::web;
  {
    std::lock_guard<std::mutex> hold(answerLock);
    hasAnswer = true;
    answerValue = value;
  }
  answered.notify_all();
}

// The present log lines since the last call, each ending in a line feed (page, main thread).
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvel_web_take_present_lines() {
  using namespace korvel::web;
  std::lock_guard<std::mutex> hold(presentLock);
  takenLines.swap(presentLines);
  presentLines.clear();
  return takenLines.c_str();
}

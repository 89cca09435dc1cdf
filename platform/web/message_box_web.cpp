// Message boxes in the browser: an overlay on the page captioned "KORVEL" with one OK
// button; the player's thread waits until it is closed.
#include <emscripten/emscripten.h>

#include "platform/message_box.h"
#include "platform/web/web_backends.h"
#include "platform/web/web_page.h"

namespace korvel {

namespace {

bool webShow(const char* text) {
  web::expectPageAnswer();
  // text stays valid: this thread waits for the answer.
  MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.messageBox(UTF8ToString($0), UTF8ToString($1)); }, kMessageBoxCaption, text);
  web::waitForPageAnswer();
  return true;
}

const MessageBoxOps kWebBoxes{"web", webShow};

}  // namespace

const MessageBoxOps* webMessageBoxOps() { return &kWebBoxes; }

}  // namespace korvel

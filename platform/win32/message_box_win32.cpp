// Message boxes on Windows: MessageBoxW with no owner, caption "KORVEL" and one OK
// button, the program's UTF-8 text converted to UTF-16.
#include <windows.h>

#include "platform/message_box.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/wide_text.h"

namespace korvel {

namespace {

bool showBox(const char* text) {
  const std::wstring wide = wideFromUtf8(text);
  const std::wstring caption = wideFromUtf8(kMessageBoxCaption);
  return MessageBoxW(nullptr, wide.c_str(), caption.c_str(), MB_OK) != 0;
}

const MessageBoxOps kWin32Boxes{"win32", showBox};

}  // namespace

const MessageBoxOps* win32MessageBoxOps() { return &kWin32Boxes; }

}  // namespace korvel

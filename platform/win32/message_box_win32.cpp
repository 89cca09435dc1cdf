// Message boxes on Windows: MessageBoxW with no owner, caption "KORVEL" and one OK
// button, the program's UTF-8 text converted to UTF-16. The text goes to standard error
// as well; with KORVEL_NO_MESSAGE_BOX=1 in the environment standard error is all.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "platform/win32/wide_text.h"

namespace korvel {

void showMessageBox(const char* text) {
  if (text == nullptr) return;
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  const char* off = std::getenv("KORVEL_NO_MESSAGE_BOX");
  if (off != nullptr && std::strcmp(off, "1") == 0) return;
  const std::wstring wide = wideFromUtf8(text);
  MessageBoxW(nullptr, wide.c_str(), L"KORVEL", MB_OK);
}

}  // namespace korvel

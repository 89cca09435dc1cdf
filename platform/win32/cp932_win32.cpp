// Code page 932 on Windows: UTF-8 to UTF-16 to code page 932 with Windows' own tables,
// refusing best-fit substitutes (which would turn an unmappable character into a
// look-alike, or into a backslash that cuts a path).
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "settings/cp932.h"

namespace korvel {

bool appendCp932(const char* utf8, std::string& out) {
  if (utf8 == nullptr) return false;
  if (utf8[0] == '\0') return true;
  const std::wstring wide = wideFromUtf8(utf8);
  if (wide.empty()) return false;
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), length,
                      nullptr, &usedDefault);
  if (usedDefault) return false;
  out += bytes;
  return true;
}

}  // namespace korvel

// Code page 932 on Windows: UTF-8 to UTF-16 to code page 932 with Windows' own tables,
// refusing best-fit substitutes (which would turn an unmappable character into a
// look-alike, or into a backslash that cuts a path).
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "settings/cp932.h"

namespace korvel {

namespace {

constexpr UINT kCodePage932 = 932;

}  // namespace

bool appendCp932(const char* utf8, std::string& out) {
  if (utf8 == nullptr) return false;
  if (utf8[0] == '\0') return true;
  const std::wstring wide = wideFromUtf8(utf8);
  if (wide.empty()) return false;
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), length,
                      nullptr, &usedDefault);
  if (usedDefault) return false;
  out += bytes;
  return true;
}

bool storedPathFromUtf8(const char* utf8, std::string& out) {
  std::string bytes;
  if (!appendCp932(utf8, bytes)) return false;
  out = std::move(bytes);
  return true;
}

bool utf8FromStoredPath(const char* stored, std::string& out) {
  if (stored == nullptr) return false;
  if (stored[0] == '\0') {
    out.clear();
    return true;
  }
  const int length = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, stored, -1, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, stored, -1, wide.data(), length);
  out = utf8FromWide(wide.c_str());
  return true;
}

}  // namespace korvel

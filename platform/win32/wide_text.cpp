/*
 * Converts zero-terminated text in both directions with two calls each: the first measures, the
 * second fills. Null or empty input gives an empty string.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace korvel {

std::wstring wideFromUtf8(const char* utf8) {
  if (utf8 == nullptr || utf8[0] == '\0') return std::wstring();
  // The source length of -1 counts the terminator too: "ab" measures 3, and the resize below cuts
  // it to 2.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string utf8FromWide(const wchar_t* wide) {
  if (wide == nullptr || wide[0] == L'\0') return std::string();
  // Without an error flag, an unpaired surrogate is replaced rather than failing the conversion.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(length - 1));
  return utf8;
}

}  // namespace korvel

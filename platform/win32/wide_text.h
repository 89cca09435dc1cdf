// UTF-8 text of the program to and from the UTF-16 of Windows' wide-character calls.
#pragma once

#include <string>

namespace korvel {

// Invalid UTF-8 yields an empty text (a path that cannot be named opens nothing).
std::wstring wideFromUtf8(const char* utf8);
std::string utf8FromWide(const wchar_t* wide);

}  // namespace korvel

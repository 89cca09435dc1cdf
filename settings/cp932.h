// Conversion of UTF-8 text to code page 932 bytes (the configuration file's encoding),
// and the form in which the configuration file stores a path (FILE_PATH).
//
// One form per system, picked by the build: settings/cp932.cpp (POSIX: iconv, paths kept
// as their own UTF-8 bytes) and platform/win32/cp932_win32.cpp (Windows' code page 932
// tables; paths stored in code page 932, as Windows programs store them).
#pragma once

#include <string>

namespace korvel {

// Appends the code page 932 bytes of utf8 to out. false, with out unchanged, when the
// converter is missing or a character has no code page 932 form.
bool appendCp932(const char* utf8, std::string& out);

// FILE_PATH's bytes for the program's path (UTF-8) into out; false when the path has no
// stored form on this system (out is then unchanged).
bool storedPathFromUtf8(const char* utf8, std::string& out);
// The program's path (UTF-8) from FILE_PATH's bytes into out; false when the bytes are no
// path in this system's stored form (out is then unchanged).
bool utf8FromStoredPath(const char* stored, std::string& out);

}  // namespace korvel

// Conversion of UTF-8 text to code page 932 bytes (the configuration file's encoding).
#pragma once

#include <string>

namespace korvel {

// Appends the code page 932 bytes of utf8 to out. false, with out unchanged, when the
// converter is missing or a character has no code page 932 form.
bool appendCp932(const char* utf8, std::string& out);

}  // namespace korvel

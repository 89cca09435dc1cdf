// UTF-8 to code page 932 in the browser, where the C library has no converter: a table
// made at build time from the host's converter (scripts/gen-cp932-table.py), so that the
// configuration file's bytes are the desktop edition's.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "settings/cp932.h"

namespace korvel {

namespace {

struct Cp932Form {
  uint16_t codePoint;
  uint16_t form;  // one byte below 0x100, else lead byte high, trail byte low
};

constexpr Cp932Form kForms[] = {
#include "cp932_table.inc"
};

// The next character of a UTF-8 text, or -1 when it is malformed or beyond the BMP
// (code page 932 has no such characters).
int32_t nextCodePoint(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int more = 0;
  int32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else {
    return -1;
  }
  for (int i = 0; i < more; ++i) {
    if ((*p & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (*p++ & 0x3F);
  }
  const int32_t least = more == 1 ? 0x80 : 0x800;
  if (cp < least || (cp >= 0xD800 && cp < 0xE000)) return -1;
  return cp;
}

}  // namespace

bool appendCp932(const char* utf8, std::string& out) {
  std::string converted;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    const int32_t cp = nextCodePoint(p);
    if (cp < 0) return false;
    if (cp < 0x80) {
      converted += static_cast<char>(cp);
      continue;
    }
    const auto* found = std::lower_bound(std::begin(kForms), std::end(kForms), cp,
                                         [](const Cp932Form& f, int32_t c) { return f.codePoint < c; });
    if (found == std::end(kForms) || found->codePoint != cp) return false;
    if (found->form > 0xFF) converted += static_cast<char>(found->form >> 8);
    converted += static_cast<char>(found->form & 0xFF);
  }
  out += converted;
  return true;
}

}  // namespace korvel

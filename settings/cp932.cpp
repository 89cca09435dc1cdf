#include "settings/cp932.h"

#include <iconv.h>

#include <cstring>

namespace korvel {

bool appendCp932(const char* utf8, std::string& out) {
  // "CP932", not "SHIFT_JIS": the latter maps 0x5C to the yen sign.
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::size_t inLeft = std::strlen(utf8);
  std::string converted(inLeft * 2 + 4, '\0');  // never longer than two bytes a character
  char* in = const_cast<char*>(utf8);
  char* outPtr = converted.data();
  std::size_t outLeft = converted.size();
  const bool ok = iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!ok) return false;
  converted.resize(converted.size() - outLeft);
  out += converted;
  return true;
}

}  // namespace korvel

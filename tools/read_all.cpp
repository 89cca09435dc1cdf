/*
 * Loads input bytes into memory and parses bounded decimal numbers for options; failures are
 * reported on standard error, except by parseNumber, which leaves that to its caller.
 */
#include "tools/read_all.h"
#include "platform/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvel::tool {

bool readAll(const std::string& path, std::vector<uint8_t>& bytes) {
  const bool useStdin = path == "-";
  FILE* f = useStdin ? stdin : korvel::openStdioFile(path.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // Cleared only once the file is open, so a failed open leaves the caller's bytes alone, while a
  // later read error leaves the part already read.
  bytes.clear();
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool ok = std::ferror(f) == 0;
  if (!ok) std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), std::strerror(errno));
  if (!useStdin) std::fclose(f);
  return ok;
}

bool parseNumber(const std::string& text, uint32_t low, uint32_t high, uint32_t& value) {
  // Ten digits are enough for the largest uint32_t, 4294967295, and too few to overflow the 64-bit
  // v; leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v < low || v > high) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool parseOptionNumber(const std::string& option, const std::string& text, uint32_t low, uint32_t high,
                       uint32_t& value) {
  if (parseNumber(text, low, high, value)) return true;
  std::fprintf(stderr, "korvel-tool: %s must be a whole number from %u to %u, not '%s'\n", option.c_str(), low, high,
               text.c_str());
  return false;
}

}  // namespace korvel::tool

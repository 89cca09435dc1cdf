/*
 * Gives tests files of their own and a way to run shell commands. writeTestFile builds on
 * testFilePath, whose process id prefix separates parallel programs; within one process the same
 * name gives the same file.
 */
#include "support/test_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace korvel::test {

std::string testFilePath(const std::string& name) {
  const std::filesystem::path dir = KORVEL_TEST_OUTPUT_DIR;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return (dir / (std::to_string(::getpid()) + "-" + name)).string();
}

std::string writeTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = testFilePath(name);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "";
  // An empty vector may have a null data(), so fwrite is skipped for it.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so its result counts as a write error too.
  if (std::fclose(out) != 0 || !written) return "";
  return path;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  // A single quote closes the word, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> pseudoRandomBytes(std::size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

}  // namespace korvel::test

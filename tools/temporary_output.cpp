#include "tools/temporary_output.h"

#include <chrono>
#include <unistd.h>

namespace korvel::tool {

bool openTemporaryOutput(const std::string& path, TemporaryOutput& out) {
  out = TemporaryOutput{};
  out.path = path;
  // A name no other run uses: the process id, the time and a counter; the file is
  // created exclusively where the C library can.
  static unsigned counter = 0;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF;
  for (int attempt = 0; attempt < 100; ++attempt) {
    out.temporary = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" +
                    std::to_string(counter++);
#ifdef _WIN32
    if (std::FILE* existing = std::fopen(out.temporary.c_str(), "rb")) {
      std::fclose(existing);
      continue;
    }
    out.file = std::fopen(out.temporary.c_str(), "wb");
#else
    out.file = std::fopen(out.temporary.c_str(), "wbxe");
#endif
    if (out.file != nullptr) return true;
  }
  return false;
}

bool commitTemporaryOutput(TemporaryOutput& out) {
  const bool closed = std::fclose(out.file) == 0;
  out.file = nullptr;
#ifdef _WIN32
  std::remove(out.path.c_str());  // rename does not replace a file there
#endif
  if (closed && std::rename(out.temporary.c_str(), out.path.c_str()) == 0) return true;
  std::remove(out.temporary.c_str());
  return false;
}

void discardTemporaryOutput(TemporaryOutput& out) {
  if (out.file != nullptr) std::fclose(out.file);
  out.file = nullptr;
  std::remove(out.temporary.c_str());
}

}  // namespace korvel::tool

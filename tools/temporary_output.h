// An output file that appears under its name only when it is complete: written under a
// temporary name beside it and renamed over the name at the end, so that a failed or
// interrupted run leaves no half-written file (and keeps an older file of that name).
#pragma once

#include <cstdio>
#include <string>

namespace korvel::tool {

struct TemporaryOutput {
  std::string path;       // the name the file gets when complete
  std::string temporary;  // where it is written until then
  std::FILE* file = nullptr;
};

// Opens a new temporary file beside path for writing (binary). false when it cannot.
bool openTemporaryOutput(const std::string& path, TemporaryOutput& out);
// Closes the file and renames it to its name; false (and the temporary file removed)
// when closing or renaming fails.
bool commitTemporaryOutput(TemporaryOutput& out);
// Closes and removes the temporary file.
void discardTemporaryOutput(TemporaryOutput& out);

}  // namespace korvel::tool

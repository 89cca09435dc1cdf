// A one-line progress bar on standard error for long commands; silent when standard
// error is not a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace korvel::tool {

struct ProgressBar {
  std::string label;
  bool enabled = false;
  int shownPercent = -1;
};

ProgressBar startProgress(const std::string& label);
void updateProgress(ProgressBar& bar, uint64_t done, uint64_t total);
// Ends the line (when one was drawn).
void finishProgress(ProgressBar& bar);

}  // namespace korvel::tool

/*
 * Draws a bar on standard error that is redrawn in place, and only when the whole percentage
 * changes, so frequent updates cost little output.
 */
#include "tools/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace korvel::tool {

ProgressBar startProgress(const std::string& label) {
  ProgressBar bar;
  bar.label = label;
  bar.enabled = isatty(STDERR_FILENO) == 1;
  return bar;
}

void updateProgress(ProgressBar& bar, uint64_t done, uint64_t total) {
  if (!bar.enabled || total == 0) return;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == bar.shownPercent) return;
  bar.shownPercent = percent;
  constexpr int kWidth = 40;
  // For 1 of 3 done, percent is 33, so 13 marks are printed and 27 spaces pad the bar to 40.
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", bar.label.c_str(), filled, "########################################",
               kWidth - filled, "", percent);
  std::fflush(stderr);
}

void finishProgress(ProgressBar& bar) {
  if (bar.enabled && bar.shownPercent >= 0) std::fprintf(stderr, "\n");
  // Back at -1, a second call prints no extra newline.
  bar.shownPercent = -1;
}

}  // namespace korvel::tool

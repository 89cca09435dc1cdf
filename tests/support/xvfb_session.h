// An X server of the test's own: Xvfb on a free display number, optionally with
// matchbox-window-manager, stopped (by the processes' ids) when the session ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace korvel {

class XvfbSession {
 public:
  // geometry like "1280x720x24". started() says whether the server came up.
  explicit XvfbSession(const std::string& geometry, bool windowManager = true);
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  bool started() const { return server_ > 0; }
  const std::string& display() const { return display_; }  // ":140"

 private:
  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string display_;
};

// Runs a program (argv[0] looked up in PATH) with DISPLAY set; its exit status, or -1.
int runWithDisplay(const std::string& display, const char* const* argv);

// The directory for test artefacts (created when missing).
std::string testOutputDir();

}  // namespace korvel

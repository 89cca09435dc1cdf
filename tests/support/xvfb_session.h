// A private X server for one test program: Xvfb on a display number it picks itself,
// with matchbox-window-manager, stopped again when the session ends. DISPLAY points at
// it meanwhile.
#pragma once

#include <sys/types.h>

#include <string>

namespace korvel {

class XvfbSession {
 public:
  XvfbSession() = default;
  ~XvfbSession() { stop(); }
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // true when Xvfb and the window manager are installed.
  static bool installed();
  // Starts both; false (with reason()) when the server does not come up.
  bool start(int width = 1024, int height = 768);
  void stop();

  const std::string& display() const { return display_; }
  const std::string& reason() const { return reason_; }
  // Saves the whole screen as a PNG (ImageMagick's import); false on failure.
  bool screenshot(const std::string& pngPath) const;

 private:
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
  std::string reason_;
};

// The folder for a test's artefacts (screenshots), made when missing.
std::string testOutputDir(const std::string& suite);

}  // namespace korvel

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
  // Starts at once with a geometry like "1280x720x24"; started() tells whether it came up.
  explicit XvfbSession(const std::string& geometry, bool windowManager = true);
  ~XvfbSession() { stop(); }
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // true when Xvfb and the window manager are installed.
  static bool installed();
  // Starts both; false (with reason()) when the server does not come up.
  bool start(int width = 1024, int height = 768, bool windowManager = true);
  void stop();
  bool started() const { return server_ > 0; }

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

// Runs a program (argv[0] looked up in PATH) with DISPLAY set to display (or unset
// when empty); its exit status, or -1.
int runWithDisplay(const std::string& display, const char* const* argv);

// The xdotool arguments that move the pointer to x, y and wait until it is there, e.g.
// "xdotool " + pointerMoveTo(x, y) + " click 1". "mousemove --sync" waits for the
// pointer to move and, when it already is at the target, keeps waiting about 16 s
// before it gives up; so the pointer first jumps to a point beside the target.
std::string pointerMoveTo(int x, int y);

// The folder for test artefacts (screenshots), or a suite's folder in it; made when missing.
std::string testOutputDir();
std::string testOutputDir(const std::string& suite);

}  // namespace korvel

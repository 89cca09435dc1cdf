// The real player on a private X server, driven the way a person drives it: xdotool
// keys and clicks on its window and on the Open File dialog. What it showed is read back
// from its present log, its standard error (where every message box's text goes) and
// its configuration file.
//
// Each session has its own folder with a copy of the player and an empty configuration
// file beside it (a portable set-up), so that file belongs to that session alone, and
// XDG_CONFIG_HOME is the folder "config" in it; the folder "movies" in it with three
// small movies alone: a.gor (10 frames), b.gor (15 frames), c.gor (20 frames), one
// colour each, no sound; and demo.lub beside the program, the tool's demo movie of 120
// frames with sound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/xvfb_session.h"

namespace korvel::test {

// The title of the player's full-screen window.
constexpr char kPlayerWindow[] = "KORVEL";

// Lets the player and the X server get on for ms milliseconds.
inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One line of the present log.
struct PresentLine {
  long index = 0;
  double sinceMs = 0;
  double audioMs = 0;
  long dropped = 0;
  std::string crc;
};

// The frame indices of each playback in the log; a playback starts at its preview (-1).
std::vector<std::vector<long>> playbacksOf(const std::vector<PresentLine>& log);

class PlayerSession {
 public:
  // withX: an Xvfb of 1024 × 768 with the window manager; ready() tells whether the
  // session came up.
  explicit PlayerSession(bool withX = true);
  ~PlayerSession();
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  bool ready() const { return ready_; }
  const std::string& reason() const { return reason_; }
  const std::string& folder() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string movie(const std::string& name) const { return dir_.file("movies/" + name); }
  std::string configPath() const { return dir_.file(".korvel"); }
  // The user's own configuration file, used when none lies beside the player.
  std::string userConfigPath() const { return dir_.file("config/korvel/.korvel"); }
  const XvfbSession& x() const { return x_; }

  // Writes the configuration file from key/value pairs (CR LF lines).
  void writeConfig(const std::map<std::string, std::string>& values) const;
  // The configuration file's settings, or an empty map when there is none.
  std::map<std::string, std::string> readConfig() const;

  // Starts the player with these arguments and --present-log; extraEnv as NAME=value.
  // withDisplay false starts it with no DISPLAY and the dummy video driver.
  bool start(const std::vector<std::string>& args, bool withDisplay = true,
             const std::vector<std::string>& extraEnv = {});
  // Waits for the player to end; its exit status, or -1 after timeoutMs (it is killed).
  int wait(int timeoutMs = 10000);
  bool running();
  // Sends sig to the running player; false when none runs.
  bool sendSignal(int sig) const;

  std::vector<PresentLine> log() const;
  std::string errorText() const;

  // The ids of the viewable windows of exactly this name.
  std::vector<std::string> viewableWindows(const std::string& name) const;
  // The id of a viewable window of this name, waiting up to timeoutMs; empty when none
  // appears.
  std::string waitForWindow(const std::string& name, int timeoutMs = 8000) const;
  // true when no window of this name is viewable within timeoutMs.
  bool waitForNoWindow(const std::string& name, int timeoutMs = 8000) const;
  // Waits until the present log has at least lines lines.
  bool waitForLogLines(std::size_t lines, int timeoutMs = 8000) const;

  // Runs xdotool with these arguments after focusing the window (and, before a click,
  // waiting a moment after the focusing); true on success.
  bool xdo(const std::string& window, const std::string& arguments) const;
  // Moves the pointer to x, y without focusing anything.
  void movePointer(int x, int y) const;
  // Output of a shell command.
  static std::string capture(const std::string& command);

  // For each point, how strongly the 16 × 16 box around it is blue on the screen now
  // (mean blue − mean red); a selected button's indicator is far above 0.15, a clear one
  // near 0, and -1 when the screen cannot be read.
  std::vector<double> blueness(const std::vector<std::pair<int, int>>& points) const;

  bool screenshot(const std::string& name) const;

 private:
  XvfbSession x_;
  TempDir dir_;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ready_ = false;
  std::string reason_;
};

// Polls until done() holds or timeoutMs has passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace korvel::test

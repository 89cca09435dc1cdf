/*
 * Starts and stops the processes behind a test's X display, and runs programs against a chosen
 * display. start() launches the server, learns its display number through a pipe and puts that
 * number in display_ and in this process's DISPLAY; the window manager comes after that, because
 * it finds the server through the environment. stop() ends both in the reverse order. The free
 * functions below the class need no session: they take a display as text, build xdotool arguments
 * or create output folders.
 */
#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace korvel {

namespace {

bool onPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Starts a program without waiting for it and returns its pid, or -1. Its output is discarded, but
// other descriptors stay open in the child, which lets the server write to the pipe.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Polls about one second (50 times 20 ms) after SIGTERM before it resorts to SIGKILL. Setting pid
// to -1 makes a second call harmless; the guard matters because kill() treats 0 and -1 as groups
// of processes.
void stopProcess(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

bool XvfbSession::installed() { return onPath("Xvfb") && onPath("matchbox-window-manager"); }

XvfbSession::XvfbSession(const std::string& geometry, bool windowManager) {
  int width = 1024;
  int height = 768;
  // A number that cannot be parsed keeps its default. "1280x720x24" gives 1280 and 720; the depth
  // is ignored, as start() sets 24 itself.
  std::sscanf(geometry.c_str(), "%dx%d", &width, &height);
  start(width, height, windowManager);
}

bool XvfbSession::start(int width, int height, bool windowManager) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    reason_ = "pipe failed";
    return false;
  }
  // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                   "-nolisten", "tcp"});
  ::close(pipeFds[1]);
  std::string number;
  pollfd wait = {pipeFds[0], POLLIN, 0};
  // Each byte may take up to 10 s. The loop ends at the newline, on a timeout, or at end of file
  // when the server exits, which works only because our copy of the write end is closed.
  while (::poll(&wait, 1, 10000) > 0) {
    char ch;
    if (::read(pipeFds[0], &ch, 1) != 1 || ch == '\n') break;
    number.push_back(ch);
  }
  ::close(pipeFds[0]);
  if (server_ <= 0 || number.empty()) {
    reason_ = "Xvfb did not start";
    stopProcess(server_);
    return false;
  }
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  if (windowManager) {
    windowManager_ = spawn({"matchbox-window-manager", "-use_titlebar", "no"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return true;
}

void XvfbSession::stop() {
  stopProcess(windowManager_);
  stopProcess(server_);
}

bool XvfbSession::screenshot(const std::string& pngPath) const {
  const std::string command = "import -display " + display_ + " -window root '" + pngPath + "'";
  return std::system(command.c_str()) == 0;
}

int runWithDisplay(const std::string& display, const char* const* argv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  // The pointers refer into env, so env must be complete before they are taken.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), envp.data()) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string pointerMoveTo(int x, int y) {
  // At x = 0 the neighbour is 1, which avoids a negative coordinate; x = 10 uses 9.
  const int besideX = x > 0 ? x - 1 : x + 1;
  return "mousemove " + std::to_string(besideX) + " " + std::to_string(y) + " mousemove --sync " +
         std::to_string(x) + " " + std::to_string(y);
}

std::string testOutputDir() {
  const std::string dir = KORVEL_TEST_OUTPUT_DIR;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::string testOutputDir(const std::string& suite) {
  const std::string dir = std::string(KORVEL_TEST_OUTPUT_DIR) + "/" + suite;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace korvel

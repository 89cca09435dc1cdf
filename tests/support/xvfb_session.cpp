#include "xvfb_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace korvel {

namespace {

pid_t spawn(const char* const* argv, const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), envp.data()) != 0) return -1;
  return pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

XvfbSession::XvfbSession(const std::string& geometry, bool windowManager) {
  for (int n = 140; n < 400; ++n) {
    const std::string num = std::to_string(n);
    if (exists("/tmp/.X" + num + "-lock") || exists("/tmp/.X11-unix/X" + num)) continue;
    display_ = ":" + num;
    const char* argv[] = {"Xvfb", display_.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp", nullptr};
    server_ = spawn(argv, "");
    if (server_ <= 0) return;
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status = 0;
      if (waitpid(server_, &status, WNOHANG) == server_) {  // lost the race for the number
        server_ = -1;
        break;
      }
      up = exists("/tmp/.X11-unix/X" + num);
    }
    if (server_ <= 0) continue;
    if (!up) {
      stop(server_);
      return;
    }
    if (windowManager) {
      const char* wm[] = {"matchbox-window-manager", "-use_titlebar", "no", nullptr};
      manager_ = spawn(wm, display_);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return;
  }
}

XvfbSession::~XvfbSession() {
  stop(manager_);
  stop(server_);
}

int runWithDisplay(const std::string& display, const char* const* argv) {
  pid_t pid = spawn(argv, display);
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string testOutputDir() {
  std::string dir = KORVEL_TEST_OUTPUT_DIR;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace korvel

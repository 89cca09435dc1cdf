/*
 * Runs a copy of the player as a child process and observes it from outside through files and X11
 * command-line tools. The constructor prepares the folder, movies and optional X server, and
 * start() then spawns the player with its output redirected into that folder. The queries keep no
 * cache: each call reads the files again or asks the X server again, which is what lets
 * waitUntil() poll them. pid_ is positive only while a child is still to be reaped, and running()
 * and wait() move its result into status_.
 */
#include "player_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of environ to the program, so it is made here, outside the
// namespace.
extern char** environ;

namespace korvel::test {

namespace {

// A movie of frames × one colour, written through korvel-tool encode.
bool writeMovie(const std::string& path, int frames, uint16_t colour) {
  const std::string raw = path + ".rgb565";
  {
    // The block ends the stream's life, so the pixels are flushed and the file is closed before
    // the tool reads it.
    std::ofstream out(raw, std::ios::binary);
    // Low byte first: 0xF800 is written as 00 F8.
    const char pixel[2] = {static_cast<char>(colour & 0xFF), static_cast<char>(colour >> 8)};
    for (int i = 0; i < frames * 128 * 120; ++i) out.write(pixel, 2);
    if (!out) return false;
  }
  const char* tool = std::getenv("KORVEL_TOOL");
  if (!tool) return false;
  const std::string command = std::string("'") + tool + "' encode --container gor '" + raw + "' '" +
                              path + "' >/dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0;
  // The raw pixels lie beside the movie, so they are removed to leave movies alone in that folder.
  std::filesystem::remove(raw);
  return ok;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s'.
  for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

}  // namespace

std::vector<std::vector<long>> playbacksOf(const std::vector<PresentLine>& log) {
  std::vector<std::vector<long>> playbacks;
  for (const PresentLine& line : log) {
    // The indices -1 0 1 -1 0 give {-1, 0, 1} and {-1, 0}. The empty() test keeps back() valid for
    // a log that does not begin with a preview.
    if (line.index == -1 || playbacks.empty()) playbacks.emplace_back();
    playbacks.back().push_back(line.index);
  }
  return playbacks;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The condition is tested before the deadline, so a timeout of 0 still tests it once. The time
    // done() itself takes is not cut short, so a slow condition can overrun the timeout.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

// Each early return leaves ready_ false with the cause in reason_; only the last step sets ready_.
PlayerSession::PlayerSession(bool withX) {
  if (withX && !XvfbSession::installed()) {
    reason_ = "Xvfb or matchbox-window-manager is not installed";
    return;
  }
  if (withX && !x_.start(1024, 768, true)) {
    reason_ = x_.reason();
    return;
  }
  const char* player = std::getenv("KORVEL_PLAYER");
  if (!player) {
    reason_ = "KORVEL_PLAYER is not set";
    return;
  }
  std::error_code error;
  std::filesystem::copy_file(player, file("korvel"), error);
  if (error) {
    reason_ = "cannot copy the player: " + error.message();
    return;
  }
  std::filesystem::permissions(file("korvel"), std::filesystem::perms::owner_all, error);
  std::filesystem::create_directory(file("movies"), error);
  // A portable set-up: the settings live beside this copy of the player.
  std::ofstream(configPath(), std::ios::binary).flush();
  // Full red, green and blue in 5-6-5, with different lengths so that the log also tells the
  // movies apart.
  if (!writeMovie(movie("a.gor"), 10, 0xF800) || !writeMovie(movie("b.gor"), 15, 0x07E0) ||
      !writeMovie(movie("c.gor"), 20, 0x001F)) {
    reason_ = "cannot write the movies";
    return;
  }
  // KORVEL_TOOL is known to be set here, because writeMovie() fails without it; building a string
  // from a null pointer would be undefined.
  const std::string demo = std::string("'") + std::getenv("KORVEL_TOOL") + "' demo '" +
                           file("demo.lub") + "' --seconds 2 >/dev/null 2>&1";
  if (std::system(demo.c_str()) != 0) {
    reason_ = "cannot write the demo movie";
    return;
  }
  ready_ = true;
}

PlayerSession::~PlayerSession() {
  // With a timeout of 0 a player that is still running is killed and reaped at once. This happens
  // before x_ and dir_ are destroyed, so the player does not outlive them.
  if (pid_ > 0) wait(0);
}

void PlayerSession::writeConfig(const std::map<std::string, std::string>& values) const {
  // Opening truncates the file, so settings that are not in values are gone afterwards.
  std::ofstream out(configPath(), std::ios::binary);
  for (const auto& [key, value] : values) out << key << " = " << value << "\r\n";
}

std::map<std::string, std::string> PlayerSession::readConfig() const {
  std::map<std::string, std::string> values;
  std::ifstream in(configPath(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first " = " divides the line, so a value may itself contain one. For a key padded with
    // spaces the rest of the padding is trimmed below.
    const std::size_t equals = line.find(" = ");
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    values[key] = line.substr(equals + 3);
  }
  return values;
}

bool PlayerSession::start(const std::vector<std::string>& args, bool withDisplay,
                          const std::vector<std::string>& extraEnv) {
  std::vector<std::string> argv = {file("korvel")};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("--present-log");
  argv.push_back(file("present.log"));
  std::vector<std::string> env;
  // A variable of extraEnv replaces the one of this process's environment.
  auto overridden = [&](const std::string& entry) {
    for (const std::string& extra : extraEnv) {
      const size_t equals = extra.find('=');
      // The comparison includes the equals sign, so A=1 replaces A=2 but leaves AB=2 alone.
      if (equals != std::string::npos && entry.compare(0, equals + 1, extra, 0, equals + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // These are set afresh below or must be absent: without a display the player may not inherit
    // this process's DISPLAY.
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        entry.rfind("XDG_DATA_HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
        overridden(entry)) {
      continue;
    }
    env.push_back(entry);
  }
  if (withDisplay) {
    env.push_back("DISPLAY=" + x_.display());
  } else {
    env.push_back("SDL_VIDEODRIVER=dummy");
  }
  // The file chooser's list of recent files stays in the session's folder.
  env.push_back("XDG_DATA_HOME=" + file("data"));
  // The user's own settings (where no file lies beside the player) stay here too.
  env.push_back("XDG_CONFIG_HOME=" + file("config"));
  env.push_back("KORVEL_NO_MESSAGE_BOX=1");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());

  // The pointers refer into the strings of argv and env, so neither vector may change from here
  // until the spawn.
  std::vector<char*> argp;
  for (std::string& arg : argv) argp.push_back(arg.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Lines of an earlier run would otherwise satisfy waitForLogLines() before this player has
  // presented anything.
  std::filesystem::remove(file("present.log"));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, file("stdout.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, file("stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int result = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, and after a failure the content of pid_ is unspecified,
  // so it is reset.
  if (result != 0) pid_ = -1;
  return pid_ > 0;
}

bool PlayerSession::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the child runs and its pid once it has ended. That call also reaps it,
  // so the status must be kept now. Only a normal exit has a status: a player that handles SIGTERM
  // and exits with 143 gives 143, one killed by the signal gives -1.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
  }
  return true;
}

// The test of pid_ matters: kill() with -1 would signal every process this user may signal.
bool PlayerSession::sendSignal(int sig) const { return pid_ > 0 && ::kill(pid_, sig) == 0; }

int PlayerSession::wait(int timeoutMs) {
  if (pid_ <= 0) return status_;
  // running() does the reaping and stores status_; the branch is entered only when the child
  // outlasted the timeout.
  if (!waitUntil([this] { return !running(); }, timeoutMs)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    status_ = -1;
  }
  return status_;
}

std::vector<PresentLine> PlayerSession::log() const {
  std::vector<PresentLine> lines;
  std::ifstream in(file("present.log"));
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    PresentLine line;
    // A line that does not yield all five fields is left out, and a log that does not exist yet
    // gives an empty list.
    if (fields >> line.index >> line.sinceMs >> line.audioMs >> line.dropped >> line.crc) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string PlayerSession::errorText() const {
  std::ifstream in(file("stderr.txt"));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PlayerSession::capture(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::vector<std::string> PlayerSession::viewableWindows(const std::string& name) const {
  // xwininfo rather than xdotool search, which misses windows of a client that also
  // has a GTK group leader of a similar name.
  const std::string display = "DISPLAY=" + x_.display();
  const std::string tree = capture(display + " xwininfo -root -tree 2>/dev/null");
  std::vector<std::string> ids;
  std::istringstream lines(tree);
  std::string line;
  // The quotes and the text after them make the whole title match: KORVEL does not find a window
  // called KORVEL 2.
  const std::string quoted = "\"" + name + "\": (";
  while (std::getline(lines, line)) {
    if (line.find(quoted) == std::string::npos) continue;
    std::istringstream fields(line);
    std::string id;
    fields >> id;
    // The tree also lists unmapped windows and does not tell their state, so each match is queried
    // by its id.
    const std::string state = capture(display + " xwininfo -id " + id + " 2>/dev/null");
    if (state.find("Map State: IsViewable") != std::string::npos) ids.push_back(id);
  }
  return ids;
}

std::string PlayerSession::waitForWindow(const std::string& name, int timeoutMs) const {
  std::string id;
  waitUntil(
      [&] {
        const std::vector<std::string> ids = viewableWindows(name);
        if (!ids.empty()) id = ids.front();
        return !ids.empty();
      },
      timeoutMs);
  return id;
}

bool PlayerSession::waitForNoWindow(const std::string& name, int timeoutMs) const {
  // Holds at once when no such window is viewable, which includes one that has yet to appear.
  return waitUntil([&] { return viewableWindows(name).empty(); }, timeoutMs);
}

bool PlayerSession::waitForLogLines(std::size_t lines, int timeoutMs) const {
  return waitUntil([&] { return log().size() >= lines; }, timeoutMs);
}

bool PlayerSession::xdo(const std::string& window, const std::string& arguments) const {
  // SDL drops a mouse click that comes within 200 ms of its window gaining the focus (the
  // click that would have focused it), so a click waits that long after the focusing.
  const bool clicks = arguments.find("click") != std::string::npos;
  // Focusing and input form one xdotool chain, so the input follows the focusing directly, and the
  // exit status covers the chain.
  const std::string command = "DISPLAY=" + x_.display() + " xdotool windowfocus --sync " + window +
                              (clicks ? " sleep 0.25 " : " ") + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void PlayerSession::movePointer(int x, int y) const {
  capture("DISPLAY=" + x_.display() + " xdotool " + pointerMoveTo(x, y) + " 2>/dev/null");
}

std::vector<double> PlayerSession::blueness(const std::vector<std::pair<int, int>>& points) const {
  std::vector<double> values(points.size(), -1);
  const std::string shot = file("probe.png");
  if (!x_.screenshot(shot)) return values;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto [x, y] = points[i];
    // The offset is the box's top left corner: the point 100, 60 is cropped as 16x16+92+52.
    const std::string value = capture("convert " + shellQuote(shot) + " -crop 16x16+" +
                                      std::to_string(x - 8) + "+" + std::to_string(y - 8) +
                                      " -format '%[fx:mean.b-mean.r]' info: 2>/dev/null");
    // When convert prints nothing the point keeps its -1.
    if (!value.empty()) values[i] = std::atof(value.c_str());
  }
  return values;
}

bool PlayerSession::screenshot(const std::string& name) const {
  return x_.screenshot(testOutputDir("x11_player") + "/" + name);
}

}  // namespace korvel::test

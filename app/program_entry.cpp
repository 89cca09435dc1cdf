#include "app/program_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/file_loop.h"
#include "base/last_error.h"
#include "app/main_window.h"
#include "app/playback.h"
#include "app/playback_state.h"
#include "app/present_log.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "settings/command_line.h"
#include "settings/config_file.h"
#include "settings/open_dialog.h"
#include "settings/player_settings.h"

namespace korvel {

char currentPath[kPathBytes];

namespace {

char configPath[kPathBytes];

const char kUsage[] =
    "usage: korvel [MOVIE] [OPTIONS]\n"
    "Plays QEM, GOR and LUB movies full screen. With no MOVIE the Open File dialog\n"
    "chooses one or several movies and the player's settings.\n"
    "\n"
    "  -s W,H     display size (default 320,240)     -d, -dN    zoom 2, or zoom N\n"
    "  -w         stretch over the whole screen      -o         overlay display\n"
    "  -4 -9 -16 -25 -36   copies of the picture     -delay0/1/2  cascade of copies\n"
    "  -NTSC      59.94 Hz correction                -runo      60.07 Hz correction\n"
    "  -np        no pause at the start              -ns        no sound\n"
    "  -nl        end after the last frame           -l         loop\n"
    "  -wait      sleep between copies               -c         benchmark (500 frames)\n"
    "  -drop      report the frames shown            -i         (first) ignore the\n"
    "                                                           configuration file\n"
    "  --present-log FILE   write one line per presented frame\n"
    "  --help, --version\n"
    "\n"
    "While playing: Space or the left button starts or replays, Esc or the right button\n"
    "stops, Q stops and skips the rest of a selection.\n";

}  // namespace

void showLastError() {
  const char* text = lastError();
  if (text == nullptr) return;
  showMessageBox(text);
  clearLastError();
}

int playFile(const char* path) {
  const int result = playMovie(path);
  showLastError();
  return result == kPlayFailed ? 0 : 1;
}

int runProgram(const std::vector<std::string>& args, const ProgramBackends& backends) {
  PlayerSettings& settings = playerSettings;
  currentPath[0] = '\0';
  settings.filePath[0] = '\0';

  // The port's own long options come out first; the rest is the player's command line.
  const SplitArguments split = splitPortOptions(args, {"--present-log"});
  std::string presentLog;
  bool known = split.ok;
  for (const PortOption& option : split.portOptions) {
    if (option.name == "--help" && !option.hasValue) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (option.name == "--version" && !option.hasValue) {
      std::printf("korvel %s\n", KORVEL_VERSION);
      return 0;
    }
    if (option.name == "--present-log") {
      presentLog = option.value;
    } else {
      known = false;
    }
  }

  buildConfigPath(configPath);
  const bool useConfig = checkNoConfigArguments(split.playerArgs, settings) == 1;
  if (useConfig && configPath[0] != '\0') readConfig(configPath, settings);
  if (!known || parseArguments(split.playerArgs, settings, currentPath) == 0) {
    setLastError(kBadCommandLine);
    showLastError();
    return 0;
  }
  if (!presentLog.empty() && !openPresentLog(presentLog)) {
    std::fprintf(stderr, "korvel: cannot write %s\n", presentLog.c_str());
    return 0;
  }

  if (!createMainWindow()) {
    showLastError();
    closePresentLog();
    return 0;
  }
  if (backends.chooseDisplay != nullptr) useDisplayOps(backends.chooseDisplay(mainWindow()));

  bool runLoop = true;
  if (currentPath[0] == '\0' && !movieDialogAvailable()) {
    std::fprintf(stderr,
                 "korvel: the Open File dialog needs a display; name a movie on the command line "
                 "(korvel --help)\n");
    runLoop = false;
  }
  if (runLoop) {
    FileLoopHooks hooks;
    hooks.dialog = [](char* path, int& fileOffset) { return openMovieDialog(path, kPathBytes, fileOffset); };
    hooks.play = playFile;
    hooks.quitList = [] { return playbackState.quitList != 0; };
    hooks.quitProgram = quitRequested;
    runFileLoop(currentPath, settings.filePath, hooks);
    if (useConfig && configPath[0] != '\0') writeConfig(configPath, settings, currentPath);
  }

  closePresentLog();
  destroyMainWindow();
  return 0;
}

}  // namespace korvel

/*
 * Runs the program from its arguments to its exit status. The long options are split off first,
 * then the configuration is read and the other arguments are parsed into the same settings, so
 * that an argument can override a configured value. The log, the main window and the display
 * follow in that order, and runFileLoop plays movies through playFile. playOne records in
 * lastPlayFailed whether the latest movie failed, which decides the status unless a log error or a
 * termination signal does. The settings are written back only after the loop has run.
 */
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
#include "app/window_mode.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/termination.h"
#include "settings/command_line.h"
#include "settings/config_file.h"
#include "settings/open_dialog.h"
#include "settings/player_settings.h"

namespace korvel {

char currentPath[kPathBytes];

namespace {

// Overwritten by playOne for each movie, so an earlier failure is forgotten once a later movie
// plays.
bool lastPlayFailed = false;  // the last movie tried could not be played

const char kUsage[] =
    "usage: korvel [OPTIONS] [MOVIE...]\n"
    "Plays QEM, GOR and LUB movies full screen. Several movies play in turn, as a\n"
    "multiple selection of the dialog does. With no MOVIE the Open File dialog\n"
    "chooses one or several movies and the player's settings.\n"
    "\n"
    "  -sW,H      display size, e.g. -s800,600       -d, -dN    zoom 2, or zoom N\n"
    "  -w         stretch over the whole screen      -o         overlay display\n"
    "  -4 -9 -16 -25 -36   copies of the picture     -delay0/1/2  cascade of copies\n"
    "  -NTSC      59.94 Hz correction                -runo      60.07 Hz correction\n"
    "  -np        no pause at the start              -ns        no sound\n"
    "  -nl        end after the last frame           -l         loop\n"
    "  -wait      sleep between copies               -c         benchmark (500 frames)\n"
    "  -drop      report the frames shown            -i         (first) ignore the\n"
    "                                                           configuration file\n"
    "  --present-log FILE   write one line per presented frame\n"
    "  --window   play in a desktop window with the controls below\n"
    "  --help, --version\n"
    "\n"
    "While playing: Space or the left button starts or replays, Esc or the right button\n"
    "stops, Q stops and skips the rest of the movies.\n"
    "\n"
    "In a window: Space or the left button also pauses and resumes; Left and Right seek\n"
    "5 s, Down and Up 60 s; , and . step a frame while paused; 9 and 0 or the wheel set\n"
    "the volume, M mutes; F or a double click toggles full screen, Esc leaves it (and\n"
    "stops from the window); S saves a screenshot in the pictures folder; files dropped\n"
    "on the window play next.\n"
    "\n"
    "Settings are kept in $XDG_CONFIG_HOME/korvel/.korvel (~/.config/korvel/.korvel),\n"
    "or in .korvel beside the program when one is there already.\n";

}  // namespace

namespace {

// Names on standard error the first argument that made the command line rejected.
void reportRejectedArgument(const SplitArguments& split) {
  // Empty until a culprit is found: the long options are tested first, then the player's arguments
  // one at a time.
  std::string culprit;
  for (const PortOption& option : split.portOptions) {
    // Mirrors the options that runProgram accepts. One added only there would be named here as the
    // culprit when another argument is at fault.
    const bool known = (option.name == "--present-log" && option.hasValue) ||
                       ((option.name == "--help" || option.name == "--version" || option.name == "--window") &&
                        !option.hasValue);
    if (!known) {
      culprit = option.name;
      if (option.name == "--present-log") culprit.append(" (needs a FILE)");
      break;
    }
  }
  if (culprit.empty()) {
    for (const std::string& arg : split.playerArgs) {
      // Fresh values for each trial parse leave playerSettings and currentPath alone and keep one
      // argument from affecting the next.
      PlayerSettings scratch;
      char path[kPathBytes] = {};
      std::vector<std::string> paths;
      if (parseArguments({arg}, scratch, path, &paths) == 0) {
        // Long arguments are shortened to 80 characters: one of 100 is shown as its first 77 and
        // three dots.
        culprit = arg.substr(0, 77);
        if (arg.size() > 77) culprit.append("...");
        break;
      }
    }
  }
  // A question mark is shown when no single argument fails by itself.
  std::fprintf(stderr, "korvel: cannot read the option '%s' (korvel --help lists the options)\n",
               culprit.empty() ? "?" : culprit.c_str());
}

}  // namespace

void showLastError() {
  const char* text = lastError();
  // With no text there is nothing to show; clearing the text after the box keeps the same message
  // from appearing again on the next call.
  if (text == nullptr) return;
  showMessageBox(text);
  clearLastError();
}

namespace {

int playOne(const char* path) {
  const int result = playMovie(path);
  // Only kPlayFailed counts as a failure. Closing the window gives kPlayQuit, which leaves the
  // exit status at 0 and returns 1 just as a finished movie does.
  lastPlayFailed = result == kPlayFailed;
  showLastError();
  if (result == kPlayFailed && soundDeviceFailed()) {
    std::fprintf(stderr, "korvel: no sound device could be opened; -ns plays the movie without sound\n");
  }
  return result == kPlayFailed ? 0 : 1;
}

}  // namespace

int playFile(const char* path) {
  // Replaced by the result of each dropped movie, so the caller gets that of the last one played.
  int result = playOne(path);
  // Files dropped on the window play next, in turn, unless Q or closing the window
  // ended the run.
  std::string next;
  while (playbackState.quitList == 0 && !quitRequested() && takeDroppedFile(next)) result = playOne(next.c_str());
  return result;
}

int runProgram(const std::vector<std::string>& args, const ProgramBackends& backends) {
  PlayerSettings& settings = playerSettings;
  // Cleared first, because an empty currentPath later means that no movie was named and the dialog
  // is needed.
  currentPath[0] = '\0';
  settings.filePath[0] = '\0';
  lastPlayFailed = false;

  // The port's own long options come out first; the rest is the player's command line.
  const SplitArguments split = splitPortOptions(args, {"--present-log"});
  std::string presentLog;
  bool window = false;
  // Starts from the split's own verdict. An unknown option clears it without ending the loop, so
  // --help or --version after it is still answered.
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
    } else if (option.name == "--window" && !option.hasValue) {
      window = true;
    } else {
      known = false;
    }
  }

  const ConfigPlace config = buildConfigPlace();
  // Asked before the full parse, because the arguments themselves decide whether the configuration
  // is read, and it must be read before they are applied.
  const bool useConfig = checkNoConfigArguments(split.playerArgs, settings) == 1;
  if (useConfig) {
    for (const std::string& path : config.reads) readConfig(path.c_str(), settings);
  }
  std::vector<std::string> named;
  if (!known || parseArguments(split.playerArgs, settings, currentPath, &named) == 0) {
    setLastError(kBadCommandLine);
    showLastError();
    reportRejectedArgument(split);
    return 1;
  }
  // Opened only once the command line is accepted, so that a rejected one does not truncate an
  // existing log.
  if (!presentLog.empty() && !openPresentLog(presentLog)) return 1;
  setWindowMode(window);
  clearDroppedFiles();

  // Before the window: SDL then leaves SIGINT and SIGTERM to the program.
  catchTerminationSignals();
  if (!createMainWindow()) {
    showLastError();
    closePresentLog();
    return 1;
  }
  if (backends.chooseDisplay != nullptr) useDisplayOps(backends.chooseDisplay(mainWindow()));

  bool runLoop = true;
  // No movie was named and no dialog can ask for one, so the loop is skipped. The configuration is
  // then not written back either, and the exit status is 1.
  if (currentPath[0] == '\0' && !movieDialogAvailable()) {
    std::fprintf(stderr,
                 "korvel: the Open File dialog needs a display; name a movie on the command line "
                 "(korvel --help)\n");
    runLoop = false;
    lastPlayFailed = true;
  }
  if (runLoop) {
    FileLoopHooks hooks;
    hooks.dialog = [](char* path, int& fileOffset) { return openMovieDialog(path, kPathBytes, fileOffset); };
    hooks.play = playFile;
    hooks.quitList = [] { return playbackState.quitList != 0; };
    hooks.quitProgram = quitRequested;
    runFileLoop(currentPath, settings.filePath, hooks, named);
    // A run that ignored the configuration does not write it either, so the saved settings stay as
    // they were.
    if (useConfig && !config.write.empty()) {
      if (!config.notice.empty()) std::fprintf(stderr, "korvel: %s\n", config.notice.c_str());
      writeConfig(config.write.c_str(), settings, currentPath);
    }
  }

  // Provisional: a log error raises it to 1 even when the movies played, and a termination signal
  // replaces it below, SIGINT (2) with 130 and SIGTERM (15) with 143.
  int status = lastPlayFailed ? 1 : 0;
  if (!closePresentLog()) status = 1;
  destroyMainWindow();
  // Ended by SIGINT or SIGTERM: the shell's status for a program ended by that signal.
  if (const int sig = terminationSignal(); sig != 0) return 128 + sig;
  return status;
}

}  // namespace korvel

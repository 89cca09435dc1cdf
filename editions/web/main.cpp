// The browser edition: the player's main runs in a worker; the page starts it with the
// arguments it was given (?movie= and ?args=, or none for the Open File dialog).
//
// Settings outlive a reload: the configuration file lives in the program's file system,
// which the page fills from localStorage before the start; it is copied back into
// localStorage after every confirmed dialog (a page is reloaded or closed far more often
// than a program is ended) and at the end.
#include <string>
#include <vector>

#include "app/present_log.h"
#include "app/program_entry.h"
#include "platform/web/web_backends.h"
#include "platform/web/web_page.h"
#include "settings/config_file.h"
#include "settings/open_dialog.h"
#include "settings/player_settings.h"

namespace {

using namespace korvel;

void storeConfig(const char* currentPath) {
  const std::string path = buildConfigPlace().write;
  if (path.empty() || playerSettings.saveConfig == 0) return;
  if (currentPath != nullptr && !writeConfig(path.c_str(), playerSettings, currentPath)) return;
  web::storeConfigInPage(path.c_str());
}

int openAndStore(char* path, int pathSize, int& fileOffset, PlayerSettings& settings) {
  const int chosen = webDialogOps()->open(path, pathSize, fileOffset, settings);
  if (chosen == 1) storeConfig(path);
  return chosen;
}

bool dialogAvailable() { return webDialogOps()->available(); }

const DialogOps kStoringDialog{"web", dialogAvailable, openAndStore};

const DisplayOps* chooseWebDisplay(const Window*) { return webDisplayOps(); }

}  // namespace

int main(int argc, char** argv) {
  const int flags = web::pageStartupFlags();
  setWebAudioAvailable((flags & web::kPageAudio) != 0);
  useWindowOps(webWindowOps());
  useEventOps(webEventOps());
  useSoundOps(webSoundOps());
  useMessageBoxOps(webMessageBoxOps());
  useDialogOps(&kStoringDialog);
  useDisplayOps(webDisplayOps());
  // runProgram opens a log file only for --present-log; otherwise the sink stays.
  if ((flags & web::kPagePresentLog) != 0) openPresentLogSink(web::presentLineToPage);

  ProgramBackends backends;
  backends.chooseDisplay = chooseWebDisplay;
  const int result = runProgram(std::vector<std::string>(argv + 1, argv + argc), backends);
  storeConfig(nullptr);  // the file runProgram wrote at its end
  web::tellPageDone(result);
  return result;
}

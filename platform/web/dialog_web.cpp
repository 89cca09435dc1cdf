// The Open File dialog in the browser: the page's file picker (several files at once) and
// drop area, with the settings panel made from resources/' panel table.
//
// The player's thread posts the panel's state to the page and waits. The page copies the
// chosen files into the program's file system (/movies/NAME), tells each path and each
// selected button (korvel_web_dialog_file, korvel_web_dialog_button) and answers 1 for
// Open or 0 for Cancel; from there the choice goes the way of every edition's dialog.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/web/web_backends.h"
#include "platform/web/web_page.h"
#include "resources/settings_panel.h"
#include "settings/dialog_selection.h"
#include "settings/open_dialog.h"
#include "settings/settings_panel.h"

namespace korvel {

namespace {

std::mutex choiceLock;
std::vector<std::string> chosenFiles;
PanelButtons chosenButtons;

void appendJsonText(std::string& out, const char* text) {
  if (text == nullptr) {
    out += "null";
    return;
  }
  out += '"';
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string buttonsJson(const PanelButtons& buttons) {
  std::string out = "[";
  for (int id : buttons) {
    if (out.size() > 1) out += ',';
    out += std::to_string(id);
  }
  return out + "]";
}

bool webAvailable() { return true; }

int webOpen(char* path, int pathSize, int& fileOffset, PlayerSettings& settings) {
  if (path == nullptr || pathSize <= 0) return 0;
  const DialogStart start = dialogStartFor(path);
  const std::string selected = buttonsJson(selectButtons(settings));
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(choiceLock);
      chosenFiles.clear();
      chosenButtons.clear();
    }
    web::expectPageAnswer();
    MAIN_THREAD_ASYNC_EM_ASM({ korvelWeb.openDialog(JSON.parse(UTF8ToString($0)), UTF8ToString($1)); },
                             selected.c_str(), start.file.c_str());
    if (web::waitForPageAnswer() != 1) return 0;
    std::vector<std::string> files;
    PanelButtons buttons;
    {
      std::lock_guard<std::mutex> hold(choiceLock);
      files = chosenFiles;
      buttons = chosenButtons;
    }
    if (!acceptChosenFiles(files, path, pathSize, fileOffset)) continue;
    readBackButtons(buttons, settings);
    return 1;
  }
}

const DialogOps kWebDialog{"web", webAvailable, webOpen};

}  // namespace

const DialogOps* webDialogOps() { return &kWebDialog; }

}  // namespace korvel

extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_dialog_file(const char* path) {
  if (path == nullptr) return;
  std::lock_guard<std::mutex> hold(korvel::choiceLock);
  korvel::chosenFiles.emplace_back(path);
}

extern "C" EMSCRIPTEN_KEEPALIVE void korvel_web_dialog_button(int32_t id) {
  std::lock_guard<std::mutex> hold(korvel::choiceLock);
  korvel::chosenButtons.insert(id);
}

// The panel table for the page: one JSON array of every control, in tab order.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvel_web_panel_json() {
  using namespace korvel;
  static std::string json;
  if (!json.empty()) return json.c_str();
  static const char* const kKinds[] = {"placeholder", "title", "radio", "check", "group"};
  json = "{\"width\":" + std::to_string(kPanelWidth) + ",\"height\":" + std::to_string(kPanelHeight) +
         ",\"controls\":[";
  for (std::size_t i = 0; i < kPanelControlCount; ++i) {
    const PanelControl& c = kPanelControls[i];
    if (i > 0) json += ',';
    json += "{\"id\":" + std::to_string(c.id) + ",\"kind\":\"" + kKinds[static_cast<int>(c.kind)] +
            "\",\"group\":" + std::to_string(c.group) + ",\"label\":";
    appendJsonText(json, c.label);
    json += ",\"tooltip\":";
    appendJsonText(json, c.tooltip);
    json += ",\"x\":" + std::to_string(c.x) + ",\"y\":" + std::to_string(c.y) + ",\"w\":" + std::to_string(c.width) +
            ",\"h\":" + std::to_string(c.height) + "}";
  }
  json += "]}";
  return json.c_str();
}

// The settings panel on a 1280 × 1024 screen at GTK's scale 1 and 2 (GDK_SCALE): the
// Open File dialog fits the screen, no panel control lies under the dialog's Open or
// Cancel button or outside the dialog (or outside the panel's view, where it scrolls),
// and no two buttons of the panel overlap, so every label can be read; where the screen
// is too short for the panel below the file chooser, the panel scrolls, and every one of
// its 30 buttons is seen whole at some point of it. Each scale runs
// in a child process of its own, since GTK reads GDK_SCALE once per process; the
// screenshots stay in build/test-output/panel_scale/.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editions/linux/linux_backends.h"
#include "platform/gtk/dialog_probe.h"
#include "resources/settings_panel.h"
#include "settings/open_dialog.h"
#include "support/temp_dir.h"
#include "support/xvfb_session.h"

namespace korvel {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool inside(const Rect& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
  bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  Rect clippedTo(const Rect& o) const {
    Rect r;
    r.x = std::max(x, o.x);
    r.y = std::max(y, o.y);
    r.w = std::min(x + w, o.x + o.w) - r.x;
    r.h = std::min(y + h, o.y + o.h) - r.y;
    if (r.w < 0) r.w = 0;
    if (r.h < 0) r.h = 0;
    return r;
  }
  std::string text() const {
    return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
  }
};

bool rectOf(const std::string& name, Rect& r) { return dialogWidgetScreenRect(name.c_str(), r.x, r.y, r.w, r.h); }

// What is wrong with the dialog on the screen, one line each; empty when it fits. The
// buttons that can be seen are added to seenButtons.
std::vector<std::string> fitProblems(std::set<std::string>& seenButtons) {
  std::vector<std::string> problems;
  const int scale = dialogScaleFactor();
  const Rect screen{0, 0, kScreenWidth / (scale > 0 ? scale : 1), kScreenHeight / (scale > 0 ? scale : 1)};
  Rect dialog, open, cancel, panel;
  if (!rectOf("korvel-open-dialog", dialog)) return {"no dialog"};
  if (!dialog.inside(screen)) problems.push_back("the dialog " + dialog.text() + " leaves the screen " + screen.text());
  if (!rectOf("korvel-open-button", open) || !open.inside(screen)) problems.push_back("the Open button is not on the screen");
  if (!rectOf("korvel-cancel-button", cancel) || !cancel.inside(screen)) {
    problems.push_back("the Cancel button is not on the screen");
  }
  // Where the panel scrolls, only what its view shows counts.
  Rect view;
  if (!rectOf("korvel-panel-view", view) && !rectOf("korvel-panel", view)) return {"no panel"};
  std::vector<std::pair<std::string, Rect>> buttons;
  for (std::size_t i = 0; i < kPanelControlCount; ++i) {
    const PanelControl& c = kPanelControls[i];
    if (c.kind == PanelKind::kPlaceholder) continue;
    const std::string name = "korvel-panel-" + std::to_string(c.id);
    Rect r;
    if (!rectOf(name, r)) {
      problems.push_back(name + " is not shown");
      continue;
    }
    const Rect seen = r.clippedTo(view);
    if (seen.w == 0 || seen.h == 0) continue;  // scrolled out of the view
    if (!seen.inside(dialog)) problems.push_back(name + " " + seen.text() + " leaves the dialog");
    if (seen.meets(open) || seen.meets(cancel)) problems.push_back(name + " lies under the dialog's buttons");
    if (c.kind == PanelKind::kRadio || c.kind == PanelKind::kCheck) {
      buttons.emplace_back(name, r);
      if (seen.w == r.w && seen.h == r.h) seenButtons.insert(name);
    }
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      if (buttons[i].second.meets(buttons[j].second)) {
        problems.push_back(buttons[i].first + " " + buttons[i].second.text() + " overlaps " + buttons[j].first + " " +
                           buttons[j].second.text());
      }
    }
  }
  return problems;
}

// The child: GTK at this scale on its own Xvfb; writes its findings to report.
[[noreturn]] void runChild(int scale, const std::string& report) {
  ::setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
  ::setenv("KORVEL_NO_MESSAGE_BOX", "1", 1);
  std::ofstream out(report);
  XvfbSession x;
  if (!x.start(kScreenWidth, kScreenHeight, true)) {
    out << "SKIP " << x.reason() << "\n";
    std::_Exit(0);
  }
  useLinuxBackends();
  if (!movieDialogAvailable()) {
    out << "no GTK display\n";
    x.stop();
    std::_Exit(0);
  }
  const std::string shot = testOutputDir("panel_scale") + "/panel_scale" + std::to_string(scale) + ".png";
  runWhenDialogShown([&] {
    std::set<std::string> seen;
    for (const std::string& line : fitProblems(seen)) out << line << "\n";
    if (!x.screenshot(shot)) out << "no screenshot\n";
    // A panel that scrolls shows the rest of its buttons as it is scrolled down.
    for (double fraction : {0.25, 0.5, 0.75, 1.0}) {
      if (!dialogScrollPanel(fraction)) break;
      for (const std::string& line : fitProblems(seen)) out << "scrolled: " << line << "\n";
      if (fraction == 1.0) {
        x.screenshot(testOutputDir("panel_scale") + "/panel_scale" + std::to_string(scale) + "_scrolled.png");
      }
    }
    const std::size_t all = 30;
    if (seen.size() != all) out << seen.size() << " of the " << all << " buttons can be seen whole\n";
    out.flush();
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (dialogWidgetScreenRect("korvel-cancel-button", bx, by, bw, bh)) {
      // xdotool counts the screen's own pixels.
      const int k = dialogScaleFactor();
      const std::string click = "xdotool " + pointerMoveTo((bx + bw / 2) * k, (by + bh / 2) * k) + " click 1";
      std::system(click.c_str());
    }
  });
  runOnDialogLoop(30000, [&] {
    out << "the dialog did not close\n";
    out.flush();
    x.stop();
    std::_Exit(0);
  });
  char path[kPathBytes] = {};
  int offset = 0;
  PlayerSettings settings;
  openMovieDialog(path, sizeof path, offset, settings);
  out << "DONE\n";
  out.close();
  // _Exit skips destructors: the private X server is stopped here.
  x.stop();
  std::_Exit(0);
}

class PanelScale : public ::testing::TestWithParam<int> {};

TEST_P(PanelScale, DialogFitsAndNoControlIsCoveredOrOverlapped) {
  if (!XvfbSession::installed()) GTEST_SKIP() << "Xvfb is not installed";
  const int scale = GetParam();
  TempDir dir;
  const std::string report = dir.file("report.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) runChild(scale, report);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const std::string found = text.str();
  if (found.rfind("SKIP ", 0) == 0) GTEST_SKIP() << found;
  EXPECT_EQ(found, "DONE\n") << "at scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelScale, ::testing::Values(1, 2));

}  // namespace
}  // namespace korvel

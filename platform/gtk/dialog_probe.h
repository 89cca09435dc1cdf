// Lets automated checks (the dialog's tests, scripted runs) find and work the open
// Open File dialog from its own main loop, without GTK headers of their own. Widgets
// are found by name: "korvel-open-dialog", "korvel-open-button",
// "korvel-cancel-button", "korvel-panel" and "korvel-panel-<id>" for each panel control.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korvel {

// Runs step once on the GTK main loop after delayMs (while a dialog runs modally).
void runOnDialogLoop(int delayMs, std::function<void()> step);
// Runs step once the dialog shows its folder and its Open button, plus settleMs (a loaded
// machine may take seconds to get there); after timeoutMs it runs step all the same.
void runWhenDialogShown(std::function<void()> step, int settleMs = 300, int timeoutMs = 15000);
// Drops every step that has not run yet.
void cancelDialogLoopSteps();

// The named widget's rectangle on the screen, in pixels; false when it is not shown.
bool dialogWidgetScreenRect(const char* name, int& x, int& y, int& width, int& height);

// The named widget's natural size (what its content asks for); false when not shown.
bool dialogWidgetNaturalSize(const char* name, int& width, int& height);
// GTK's pixels per logical pixel of the open dialog (GDK_SCALE); 0 without a dialog.
int dialogScaleFactor();

// Scrolls the panel's view (where the panel scrolls) to fraction 0 (top) .. 1 (bottom)
// of its height; false when the panel does not scroll.
bool dialogScrollPanel(double fraction);

// The file list of the open dialog on the screen; false when it is not shown.
bool dialogFileListScreenRect(int& x, int& y, int& width, int& height);

// Selects these files in the open dialog (after unselecting all); false without one.
bool dialogSelectFiles(const std::vector<std::string>& files);
std::vector<std::string> dialogSelectedFiles();
// The folder the open dialog shows, or empty.
std::string dialogCurrentFolder();
// The state of a named toggle button (radio or check box) of the panel.
bool dialogToggleActive(const char* name);

}  // namespace korvel

// Lets automated checks (the Windows dialog's tests) work the Open File dialog from inside
// the program, as a person would: set the file name, click panel buttons, point at one
// (its tooltip shows), take a picture of the screen, press Open or Cancel. Handles are
// the dialog's and the panel's windows, as void* so that callers need no Windows header.
#pragma once

namespace korvel {

struct DialogProbe {
  int delayMs = 0;  // after the dialog has made its controls
  // Runs once per dialog, on the dialog's own message loop; round counts the dialogs
  // of the run from 1.
  void (*step)(void* dialog, void* panel, int round) = nullptr;
};

// A probe with no step removes it.
void setWin32DialogProbe(const DialogProbe& probe);

bool win32DialogSetFileName(void* dialog, const char* utf8);
void win32DialogPress(void* dialog, bool open);
void win32PanelClick(void* panel, int id);
bool win32PanelChecked(void* panel, int id);
// Moves the mouse pointer onto the middle of a panel button.
void win32PointAtPanelButton(void* panel, int id);
// Dispatches the thread's messages for that long (tooltips, painting).
void win32PumpMessages(int milliseconds);
// The whole screen as a 24-bit BMP file.
bool win32SaveScreenBitmap(const char* utf8Path);

}  // namespace korvel

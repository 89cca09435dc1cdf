// Lets automated checks (the Windows edition's tests) work the program from inside, as a
// person would: in the Open File dialog set the file name, click panel buttons, point at
// one (its tooltip shows), take a picture of the screen, press Open or Cancel; press keys
// on the main window. Handles are the dialog's and the panel's windows, as void* so that
// callers need no Windows header.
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

// Posts a key press (a virtual key: ' ', 'Q', 0x1B for Esc, ...) to the main window, from
// any thread; false while there is no main window.
bool win32PostKeyToMainWindow(int virtualKey);

}  // namespace korvel

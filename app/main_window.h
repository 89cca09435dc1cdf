// The program's one window and its window procedure.
//
// The window is made once at start, hidden and borderless, shown full screen only while
// a movie plays. The window procedure turns keys and mouse buttons into the playback's
// stop, start and replay requests and records whether the program is active.
#pragma once

#include "platform/events.h"

namespace korvel {

struct Window;

// 1, or 0 with "CreateWindowEx error".
int createMainWindow();
void destroyMainWindow();
// The window, or nullptr before createMainWindow.
Window* mainWindow();

// Handles one event of the main window (the window procedure).
void mainWindowProc(const Event& event);

void requestStop();
// Leaves the pause at start, or replays a movie that has ended in mode KEY.
void startOrReplay();

// Set once the window was closed from outside, or a termination signal arrived: the
// program is to end.
bool quitRequested();
void clearQuitRequest();
void setQuitRequested();

}  // namespace korvel

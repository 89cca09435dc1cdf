// The Win32 side of the main window, for the other Win32 parts of the platform layer:
// DirectDraw and DirectSound bind to its handle, and its window procedure queues the
// input that the event service hands out.
#pragma once

#include <windows.h>

#include "platform/events.h"
#include "platform/window.h"

namespace korvel {

struct Window {
  HWND hwnd = nullptr;
  HICON icon = nullptr;
  bool cursorHidden = false;
  bool fullScreen = false;
};

HWND win32WindowHandle(const Window* window);
// The main window's handle while it exists, else nullptr.
HWND win32MainWindowHandle();

// Queues an event for the event service (main thread, from the window procedure).
void win32QueueEvent(const Event& event);

}  // namespace korvel

// The main window on Win32: a topmost WS_POPUP window of the screen's size, class and
// title "KORVEL", hidden between playbacks. Its window procedure turns keys, mouse
// buttons, activation and closing into the events of platform/events.h; every key press
// is answered here and never passed on. The cursor is hidden over the window while a
// movie plays (WM_SETCURSOR), so that its show count is never unbalanced.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win32/dialog_probe_win32.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_window.h"

namespace korvel {

namespace {

constexpr wchar_t kClassName[] = L"KORVEL";
// Set once creation has succeeded, so it is still null while CreateWindowExW sends its first
// messages; the window procedure must check it.
Window* mainWindow = nullptr;

// Letter keys have their uppercase ASCII code as virtual key, so 'Q' matches with or without
// Shift. Other keys still yield an event, as Key::Other.
Key keyOf(WPARAM key) {
  switch (key) {
    case VK_ESCAPE: return Key::Escape;
    case VK_SPACE: return Key::Space;
    case 'Q': return Key::Q;
    default: return Key::Other;
  }
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_ACTIVATEAPP:
      // WM_ACTIVATEAPP comes when activation passes between programs, so moving between this
      // program's own windows queues nothing.
      win32QueueEvent(Event{wParam ? EventKind::FocusGained : EventKind::FocusLost, Key::Other});
      return 0;
    case WM_KEYDOWN:
      win32QueueEvent(Event{EventKind::KeyDown, keyOf(wParam)});
      return 0;
    case WM_LBUTTONDOWN:
      win32QueueEvent(Event{EventKind::LeftButton, Key::Other});
      return 0;
    case WM_RBUTTONDOWN:
      win32QueueEvent(Event{EventKind::RightButton, Key::Other});
      return 0;
    case WM_CLOSE:
      // Closing the window is the quit request; the program destroys it at its end.
      win32QueueEvent(Event{EventKind::Quit, Key::Other});
      return 0;
    case WM_SETCURSOR:
      // Over the client area TRUE stops further handling, which would put the class's arrow back.
      // In other cases the default procedure chooses the cursor.
      if (mainWindow != nullptr && mainWindow->cursorHidden && LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    // No PostQuitMessage here: destroying the window does not by itself end the message loop or
    // queue a Quit event.
    case WM_DESTROY:
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}


// The window is made without WS_VISIBLE and stays hidden until one of the show functions runs. The
// caller owns the returned Window and gives it back to win32Destroy; null means that nothing was
// created.
Window* win32Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc;
  std::memset(&wc, 0, sizeof wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = mainWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);  // a second registration in one run fails harmlessly
  auto* window = new (std::nothrow) Window;
  if (window == nullptr) return nullptr;
  window->hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, L"KORVEL", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  if (window->hwnd == nullptr) {
    delete window;
    return nullptr;
  }
  mainWindow = window;
  return window;
}

// DestroyWindow sends messages to the window procedure, which may read mainWindow, so the struct
// is freed and the pointer cleared only afterwards. The icon goes after the window that shows it.
void win32Destroy(Window* window) {
  if (window == nullptr) return;
  if (window->hwnd != nullptr) DestroyWindow(window->hwnd);
  if (window->icon != nullptr) DestroyIcon(window->icon);
  if (mainWindow == window) mainWindow = nullptr;
  delete window;
}

int win32ShowFullScreen(Window* window) {
  if (window == nullptr || window->hwnd == nullptr) return 0;
  // The screen size is read again, as the display mode may have changed since the window was
  // created.
  SetWindowPos(window->hwnd, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
               SWP_SHOWWINDOW);
  ShowWindow(window->hwnd, SW_SHOW);
  SetForegroundWindow(window->hwnd);
  SetFocus(window->hwnd);
  window->fullScreen = true;
  return 1;
}

// The fullScreen flag stays as it was, so win32IsFullScreen gives the same answer while the window
// is hidden.
void win32Hide(Window* window) {
  if (window == nullptr || window->hwnd == nullptr) return;
  ShowWindow(window->hwnd, SW_HIDE);
}

void win32ShowCursor(Window* window, bool visible) {
  if (window == nullptr) return;
  // The flag governs later WM_SETCURSOR messages. Those come with mouse movement, so the code
  // below also changes the cursor at once, but only if it is over this window.
  window->cursorHidden = !visible;
  if (window->hwnd == nullptr) return;
  POINT at;
  if (GetCursorPos(&at) && WindowFromPoint(at) == window->hwnd)
    SetCursor(visible ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
}

int win32SetIcon(Window* window, const uint8_t* rgba, int32_t width, int32_t height) {
  if (window == nullptr || rgba == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024) return 0;
  // With no native window there is nothing to set, and this counts as success.
  if (window->hwnd == nullptr) return 1;
  // A top-down 32-bit DIB in BGRA with the alpha channel, and an all-zero mask.
  BITMAPV5HEADER header;
  std::memset(&header, 0, sizeof header);
  header.bV5Size = sizeof header;
  header.bV5Width = width;
  // A negative height makes the bitmap top-down, so its rows run in the same order as those of
  // rgba.
  header.bV5Height = -height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (colour == nullptr || bits == nullptr) return 0;
  auto* out = static_cast<uint8_t*>(bits);
  const size_t pixels = static_cast<size_t>(width) * height;
  // Red and blue change places: the source bytes 10, 20, 30, 255 are stored as 30, 20, 10, 255.
  for (size_t i = 0; i < pixels; ++i) {
    out[i * 4 + 0] = rgba[i * 4 + 2];
    out[i * 4 + 1] = rgba[i * 4 + 1];
    out[i * 4 + 2] = rgba[i * 4 + 0];
    out[i * 4 + 3] = rgba[i * 4 + 3];
  }
  // Rows of a one-bit bitmap are padded to 16 bits: a width of 16 takes 2 bytes, a width of 17
  // takes 4.
  std::vector<uint8_t> maskBits(static_cast<size_t>((width + 15) / 16 * 2) * height, 0);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
  ICONINFO info;
  std::memset(&info, 0, sizeof info);
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeded.
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  if (icon == nullptr) return 0;
  SendMessageW(window->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SetClassLongPtrW(window->hwnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  // The former icon is destroyed only now, when the window and its class already use the new one.
  if (window->icon != nullptr) DestroyIcon(window->icon);
  window->icon = icon;
  return 1;
}

bool win32HasDisplay(const Window* window) { return window != nullptr && window->hwnd != nullptr; }

// Gives the outer rectangle in screen pixels, or 0 by 0 without a window. Either output pointer
// may be null.
void win32Size(const Window* window, int32_t* width, int32_t* height) {
  RECT r{0, 0, 0, 0};
  if (window != nullptr && window->hwnd != nullptr) GetWindowRect(window->hwnd, &r);
  if (width != nullptr) *width = r.right - r.left;
  if (height != nullptr) *height = r.bottom - r.top;
}

const char* win32VideoDriver(const Window* window) { return window != nullptr ? "win32" : "none"; }

// A plain window of width × height (at most the work area), centred.
int win32ShowWindowed(Window* window, int32_t width, int32_t height) {
  if (window == nullptr || window->hwnd == nullptr || width <= 0 || height <= 0) return 0;
  // Starts as the whole screen, which stays in force if the work area cannot be read.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int32_t w = std::min<int32_t>(width, area.right - area.left);
  const int32_t h = std::min<int32_t>(height, area.bottom - area.top);
  // Half of the spare space goes before the window: 640 by 480 in a work area of 1920 by 1040 at
  // the origin lands at 640, 280. The window stays topmost and keeps its popup style.
  SetWindowPos(window->hwnd, HWND_TOPMOST, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, w, h, SWP_SHOWWINDOW);
  window->fullScreen = false;
  return 1;
}

// Switching off only clears the flag; the size and position change in win32ShowWindowed.
int win32SetFullScreen(Window* window, bool on) {
  if (window == nullptr) return 0;
  if (on) return win32ShowFullScreen(window);
  window->fullScreen = false;
  return 1;
}

// A title that is not valid UTF-8 converts to an empty text and so clears the caption.
void win32SetTitle(Window* window, const char* title) {
  if (window != nullptr && window->hwnd != nullptr && title != nullptr)
    SetWindowTextW(window->hwnd, wideFromUtf8(title).c_str());
}

bool win32IsFullScreen(const Window* window) { return window != nullptr && window->fullScreen; }

// The entries are matched by position, so their order must follow the fields of WindowOps.
const WindowOps kWin32Window = {"win32",         win32Create,    win32Destroy,     win32ShowFullScreen,
                                win32Hide,       win32ShowCursor, win32SetIcon,    win32HasDisplay,
                                win32Size,       win32VideoDriver, win32ShowWindowed,
                                win32SetFullScreen, win32SetTitle, win32IsFullScreen};

}  // namespace

HWND win32WindowHandle(const Window* window) { return window != nullptr ? window->hwnd : nullptr; }
HWND win32MainWindowHandle() { return mainWindow != nullptr ? mainWindow->hwnd : nullptr; }

const WindowOps* win32WindowOps() { return &kWin32Window; }

// The key is posted, not sent: it waits in the message queue and reaches mainWindowProc like a
// real key press once messages are dispatched. The last argument is a repeat count of 1. False
// means there is no main window or the post failed.
bool win32PostKeyToMainWindow(int virtualKey) {
  HWND window = win32MainWindowHandle();
  return window != nullptr && PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1) != 0;
}

}  // namespace korvel

// The Open File dialog on Windows: GetOpenFileNameW in Explorer style with multiple
// selection, a hook and the settings panel as a child dialog template.
//
// The template is built in memory from the panel table of resources/ each time the
// dialog opens (panel_template.h), so that the labels, groups, positions and tooltips have
// one source for every edition. The hook creates the tooltip control, registers each of
// the 30 buttons as a tool with its text, selects the buttons for the settings, and on
// CDN_FILEOK reads them back; a choice that does not fit the caller's buffer keeps the
// dialog open. The chosen names come back in UTF-16 and go to the caller's buffer as
// UTF-8 in the layout of settings/dialog_selection.h.
//
// A path chosen in an earlier dialog that has no code page 932 form cannot be kept as
// FILE_PATH (settings/cp932.h): the next dialog says so before it opens.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/win32/dialog_probe_win32.h"
#include "platform/win32/panel_template.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"
#include "resources/settings_panel.h"
#include "settings/cp932.h"
#include "settings/dialog_selection.h"
#include "settings/settings_panel.h"

namespace korvel {

namespace {

// The 30 buttons in the order their tooltips are registered.
constexpr int kTooltipOrder[] = {111, 112, 113, 114, 115, 121, 122, 123, 124, 125, 102, 103, 104, 105, 107,
                                 106, 141, 142, 143, 144, 145, 146, 151, 152, 161, 162, 163, 131, 132, 133};

constexpr wchar_t kFilter[] =
    L"Movie File (*.qem;*.gor;*.tam;*.lub)\0*.qem;*.gor;*.tam;*.lub\0All File (*.*)\0*.*\0";
constexpr DWORD kNameChars = 32768;  // room for a large selection, cut to the caller's buffer

struct DialogRun {
  PlayerSettings* settings = nullptr;
  char* path = nullptr;
  int pathSize = 0;
  int* fileOffset = nullptr;
  HWND tooltip = nullptr;
  std::vector<std::wstring> tipTexts;  // kept while the tools show them
  bool accepted = false;
  int round = 0;
};

DialogProbe probe{};
constexpr UINT_PTR kProbeTimer = 1;
int roundsSoFar = 0;

void addTooltips(HWND panel, DialogRun& run) {
  InitCommonControls();
  run.tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, panel, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (run.tooltip == nullptr) return;  // the panel works without tooltips
  SendMessageW(run.tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
  run.tipTexts.reserve(sizeof kTooltipOrder / sizeof kTooltipOrder[0]);
  for (int id : kTooltipOrder) {
    const PanelControl* control = findPanelControl(id);
    HWND button = GetDlgItem(panel, id);
    if (control == nullptr || control->tooltip == nullptr || button == nullptr) continue;
    run.tipTexts.push_back(wideFromUtf8(control->tooltip));
    TOOLINFOW tool;
    std::memset(&tool, 0, sizeof tool);
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = button;
    tool.uId = 0;
    tool.rect = RECT{0, 0, 999, 999};
    tool.hinst = GetModuleHandleW(nullptr);
    tool.lpszText = run.tipTexts.back().data();
    SendMessageW(run.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void showSettings(HWND panel, const PlayerSettings& settings) {
  for (int id : selectButtons(settings)) SendDlgItemMessageW(panel, id, BM_SETCHECK, BST_CHECKED, 0);
}

PanelButtons readButtons(HWND panel) {
  PanelButtons on;
  for (std::size_t i = 0; i < kPanelControlCount; ++i) {
    const PanelControl& c = kPanelControls[i];
    if (c.kind != PanelKind::kRadio && c.kind != PanelKind::kCheck) continue;
    if (SendDlgItemMessageW(panel, c.id, BM_GETCHECK, 0, 0) == BST_CHECKED) on.insert(c.id);
  }
  return on;
}

// The chosen files as full UTF-8 paths: one path, or a folder and names after it.
std::vector<std::string> chosenFiles(const OPENFILENAMEW& ofn) {
  std::vector<std::string> files;
  const wchar_t* buffer = ofn.lpstrFile;
  const size_t first = wcslen(buffer);
  if (ofn.nFileOffset == 0 || ofn.nFileOffset <= first) {
    if (first > 0) files.push_back(utf8FromWide(buffer));
    return files;
  }
  std::wstring folder(buffer, first);
  if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
  for (const wchar_t* name = buffer + first + 1; *name != L'\0'; name += wcslen(name) + 1)
    files.push_back(utf8FromWide((folder + name).c_str()));
  return files;
}

UINT_PTR CALLBACK settingsPanelHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    auto* run = reinterpret_cast<DialogRun*>(ofn->lCustData);
    SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(run));
    addTooltips(panel, *run);
    showSettings(panel, *run->settings);
    return 1;
  }
  auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
  if (message == WM_TIMER && wParam == kProbeTimer) {
    KillTimer(panel, kProbeTimer);
    if (probe.step != nullptr && run != nullptr) probe.step(GetParent(panel), panel, run->round);
    return 0;
  }
  if (message != WM_NOTIFY) return 0;
  const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
  if (run == nullptr || notify == nullptr) return 0;
  if (notify->hdr.code == CDN_INITDONE) {
    if (probe.step != nullptr) SetTimer(panel, kProbeTimer, static_cast<UINT>(probe.delayMs), nullptr);
    return 0;
  }
  if (notify->hdr.code != CDN_FILEOK) return 0;
  const std::vector<std::string> files = chosenFiles(*notify->lpOFN);
  if (!acceptChosenFiles(files, run->path, run->pathSize, *run->fileOffset)) {
    SetWindowLongPtrW(panel, DWLP_MSGRESULT, 1);  // refused: the dialog stays open
    return 1;
  }
  readBackButtons(readButtons(panel), *run->settings);
  run->accepted = true;
  return 0;
}

// Tells, before the dialog opens, that the path chosen or played last cannot be stored.
void warnUnstorablePath(const char* path) {
  std::string stored;
  if (path[0] == '\0' || storedPathFromUtf8(path, stored)) return;
  showMessageBox("FILE_PATH: this path has no code page 932 form and is not kept for the next start");
}

bool available() { return true; }

int openDialog(char* path, int pathSize, int& fileOffset, PlayerSettings& settings) {
  if (path == nullptr || pathSize <= 0) return 0;
  warnUnstorablePath(path);
  const DialogStart start = dialogStartFor(path);
  const std::vector<uint8_t> panelTemplate = buildPanelTemplate();
  HGLOBAL templateMemory = GlobalAlloc(GMEM_FIXED, panelTemplate.size());
  if (templateMemory == nullptr) return 0;
  std::memcpy(templateMemory, panelTemplate.data(), panelTemplate.size());

  std::vector<wchar_t> names(kNameChars, L'\0');
  const std::wstring file = wideFromUtf8(start.file.c_str());
  if (file.size() < names.size()) std::memcpy(names.data(), file.c_str(), file.size() * sizeof(wchar_t));
  const std::wstring folder = wideFromUtf8(start.folder.c_str());

  DialogRun run;
  run.settings = &settings;
  run.path = path;
  run.pathSize = pathSize;
  run.fileOffset = &fileOffset;
  run.round = ++roundsSoFar;

  OPENFILENAMEW ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = nullptr;
  ofn.hInstance = static_cast<HINSTANCE>(templateMemory);
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = kNameChars;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATEHANDLE |
              OFN_ENABLEHOOK | OFN_HIDEREADONLY;
  ofn.lpfnHook = settingsPanelHook;
  ofn.lCustData = reinterpret_cast<LPARAM>(&run);
  const BOOL chosen = GetOpenFileNameW(&ofn);
  GlobalFree(templateMemory);
  return chosen && run.accepted ? 1 : 0;
}

const DialogOps kWin32Dialog{"win32", available, openDialog};

}  // namespace

const DialogOps* win32DialogOps() { return &kWin32Dialog; }

void setWin32DialogProbe(const DialogProbe& step) { probe = step; }

void win32PumpMessages(int milliseconds) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const DWORD now = GetTickCount();
    if (static_cast<int32_t>(end - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

void win32PointAtPanelButton(void* panel, int id) {
  HWND button = GetDlgItem(static_cast<HWND>(panel), id);
  RECT r;
  if (button == nullptr || !GetWindowRect(button, &r)) return;
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool win32SaveScreenBitmap(const char* utf8Path) {
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as a BMP file stores it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, GetSystemMetrics(SM_XVIRTUALSCREEN),
           GetSystemMetrics(SM_YVIRTUALSCREEN), SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file;
    std::memset(&file, 0, sizeof file);
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageBytes;
    const std::wstring path = wideFromUtf8(utf8Path);
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
           WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
           WriteFile(out, bits, imageBytes, &written, nullptr) && written == imageBytes;
      CloseHandle(out);
    }
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

bool win32DialogSetFileName(void* dialog, const char* utf8) {
  const std::wstring name = wideFromUtf8(utf8);
  // The Explorer-style dialog's file name box (a combo box, cmb13; edt1 in older forms).
  return SendMessageW(static_cast<HWND>(dialog), CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(name.c_str())) != 0 ||
         SendMessageW(static_cast<HWND>(dialog), CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(name.c_str())) != 0;
}

void win32DialogPress(void* dialog, bool open) {
  PostMessageW(static_cast<HWND>(dialog), WM_COMMAND, MAKEWPARAM(open ? IDOK : IDCANCEL, BN_CLICKED), 0);
}

void win32PanelClick(void* panel, int id) {
  HWND button = GetDlgItem(static_cast<HWND>(panel), id);
  if (button != nullptr) SendMessageW(button, BM_CLICK, 0, 0);
}

bool win32PanelChecked(void* panel, int id) {
  return SendDlgItemMessageW(static_cast<HWND>(panel), id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace korvel

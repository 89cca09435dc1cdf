// The program's arguments, own file and folders on Windows, through the wide-character
// calls, in UTF-8 for the rest of the program.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/program.h"
#include "platform/win32/wide_text.h"

namespace korvel {

// The arguments come from the UTF-16 command line, because argv is in the ANSI code page and can
// lose characters; argv serves only when the split fails. Both loops start at 1 to skip the
// program's name.
std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(wide[i]));
  // The array and its strings are one block, so a single LocalFree releases them all.
  LocalFree(wide);
  return args;
}

std::string programFilePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    // A truncated path returns the full buffer size, so only a smaller length proves the path
    // whole. The buffer doubles from 260 up to 33280 characters, then the function gives up with
    // an empty string.
    if (length < buffer.size()) {
      buffer.resize(length);
      return utf8FromWide(buffer.c_str());
    }
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// In text mode the C runtime would write LF as CR LF and end input at Ctrl-Z, which would damage
// binary data.
void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

const char* folderSeparators() { return "\\/"; }

bool pathExists(const char* path) {
  const std::wstring wide = wideFromUtf8(path);
  return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns 0 or an errno value. Without MOVEFILE_COPY_ALLOWED a move to another volume fails, and
// ends as EIO through the default case.
int replaceFile(const char* from, const char* to) {
  const std::wstring source = wideFromUtf8(from);
  const std::wstring target = wideFromUtf8(to);
  if (source.empty() || target.empty()) return EINVAL;
  // rename() refuses an existing target on Windows; MoveFileEx replaces it.
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

bool pathWritable(const char* path) {
  const std::wstring wide = wideFromUtf8(path);
  if (wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

bool settingsBesideProgram() { return true; }

// The folder must end with a separator, since the probe's name is appended directly.
bool folderWritable(const char* folder) {
  const std::wstring wide = wideFromUtf8(folder);
  if (wide.empty()) return false;
  // Folders of programs are often read-only for their users through access rights that
  // the attributes do not show: only making a file tells.
  const std::wstring probe = wide + L".korvel-write-test-" + std::to_wstring(GetCurrentProcessId());
  // CREATE_NEW refuses a file that already exists, and closing the handle deletes the probe.
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// The result ends with a separator and the folder is not created here; it is empty when APPDATA is
// unset or empty.
std::string userConfigFolder() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData == nullptr || appData[0] == L'\0') return std::string();
  std::string folder = utf8FromWide(appData);
  if (folder.empty()) return folder;
  if (folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
  return folder + "korvel\\";
}

// Creates each folder above the last separator, outermost first, as CreateDirectoryW makes one
// level at a time. For "C:\a\b\f.txt" the stops are at 2 (skipped, the drive), 4 ("C:\a") and 6
// ("C:\a\b"); the file itself is not made.
bool makeParentFolders(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos || cut == 0) return true;
  const std::string folder = path.substr(0, cut);
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '\\' || folder[at] == '/') {
      if (at >= 1 && folder[at - 1] == ':') continue;  // "C:" is a drive, not a folder
      const std::wstring part = wideFromUtf8(folder.substr(0, at).c_str());
      if (part.empty()) return false;
      if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
  }
  return true;
}

}  // namespace korvel

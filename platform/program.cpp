/*
 * Answers questions about the running program and its paths by direct Linux and POSIX calls,
 * sharing no state and reporting failure as an empty string, false or an errno value.
 */
#include "platform/program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string programFilePath() {
  char program[4096];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  // readlink adds no terminating zero, so the string is built from the returned length; -1 means
  // failure.
  if (length <= 0) return std::string();
  return std::string(program, static_cast<std::size_t>(length));
}

void useBinaryStandardStreams() {}

const char* folderSeparators() { return "/"; }

bool pathExists(const char* path) { return path != nullptr && ::access(path, F_OK) == 0; }

// rename replaces the target in one step, but only within one file system.
int replaceFile(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

bool pathWritable(const char* path) { return path != nullptr && ::access(path, W_OK) == 0; }

bool settingsBesideProgram() { return false; }

bool folderWritable(const char* folder) { return folder != nullptr && folder[0] != '\0' && ::access(folder, W_OK) == 0; }

std::string userConfigFolder() { return xdgConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

bool makeParentFolders(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string folder = path.substr(0, slash);
  // Each prefix is made in turn, parents first: /a/b/c.txt makes /a, then /a/b. Starting at 1
  // skips a leading slash, and a name already there is accepted.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      const std::string part = folder.substr(0, at);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace korvel

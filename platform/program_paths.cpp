/*
 * Picks the settings folder from two environment values, passing over null, empty or relative
 * ones, without touching the disk.
 */
#include "platform/program.h"

namespace korvel {

std::string xdgConfigFolder(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/korvel/";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/korvel/";
  return std::string();
}

}  // namespace korvel

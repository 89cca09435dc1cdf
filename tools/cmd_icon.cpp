// korvel-tool icon SIZE OUT.png: writes the program's icon (for the desktop's icon theme).
#include <cstdio>
#include <cstdlib>

#include "resources/app_icon.h"
#include "tools/png_writer.h"
#include "tools/read_all.h"
#include "tools/tool_command.h"

namespace korvel::tool {
namespace {

int runIcon(const std::vector<std::string>& args);

const Command kIcon{"icon", "korvel-tool icon SIZE OUT.png", "Writes the program's icon as a SIZE x SIZE PNG file.",
                    runIcon};

int runIcon(const std::vector<std::string>& args) {
  // Help is tested before the argument count, so asking for it works without SIZE and OUT.
  if (wantsHelp(kIcon, args)) return 0;
  if (args.size() != 2) return usageError(kIcon);
  uint32_t size = 0;
  // With SIZE held to 16 to 1024, the cast to int below cannot change the value.
  if (!parseOptionNumber("SIZE", args[0], 16, 1024, size)) return usageError(kIcon);
  const int n = static_cast<int>(size);
  // The 4 is the number of channels per pixel and has to match the RGBA data.
  return writePng(args[1], n, n, 4, appIconRgba(n)) ? 0 : 1;
}

}  // namespace

KORVEL_TOOL_COMMAND(icon, kIcon);

}  // namespace korvel::tool

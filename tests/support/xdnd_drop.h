// Dropping files on a window the way a file manager does, over the X drag-and-drop
// protocol (XDND version 5): enter, position, drop, the selection handed over as a
// text/uri-list, and the target's finished message awaited.
#pragma once

#include <string>
#include <vector>

namespace korvel::test {

// Drops the files (absolute paths) on the window (its X id as xdotool prints it) of the
// display. false, with why, when the target did not take them within timeoutMs.
bool dropFilesOnWindow(const std::string& display, const std::string& windowId, const std::vector<std::string>& paths,
                       std::string& why, int timeoutMs = 5000);

}  // namespace korvel::test

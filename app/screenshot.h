// Screenshots: the screen's picture as it was last presented, saved as a PNG file named
// after the movie and the frame, in the pictures folder.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// The movie's file name without its folder and its last extension ("a/b/demo.lub" →
// "demo"); the whole name when it has no extension (or only a leading dot).
std::string movieDisplayName(const std::string& path);

// $XDG_PICTURES_DIR when it names a folder, else $HOME, else the working folder.
std::string screenshotFolder();

// folder/NAME-frame-NNNNNN.png, or with -2, -3 … before ".png" when that file exists, so
// that no earlier screenshot is overwritten.
std::string screenshotPath(const std::string& folder, const std::string& moviePath, int64_t frame);

// Writes width x height 16-bit display pixels (5-6-5, or 5-5-5 when rgb555) as an RGB
// PNG; false when it cannot be written.
bool writeScreenshot(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int rgb555);

// The visible picture of the open display into screenshotPath(screenshotFolder(), …).
// The path written, or empty when there is no picture or it could not be written.
std::string saveScreenshot(const std::string& moviePath, int64_t frame);

}  // namespace korvel

/*
 * Saves the visible picture as a PNG file. saveScreenshot copies the 16-bit pixels from the
 * display, screenshotPath builds the name from folder, movie and frame, and writeScreenshot
 * converts the pixels to 24-bit RGB and encodes them in memory before it creates the file. A
 * failure at any step gives an empty path.
 */
#include "app/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/png_file.h"
#include "codec/display_rgb.h"
#include "display/display_device.h"
#include "platform/file.h"

namespace korvel {

namespace {

bool isFolder(const char* path) {
  // A null or empty path fails before stat is called, so an unset variable simply leads
  // screenshotFolder to its next choice.
  struct stat st;
  return path != nullptr && path[0] != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string movieDisplayName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes, so a.b.lub becomes a.b; a dot in first place is kept, so .hidden
  // stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string screenshotFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (isFolder(pictures)) return pictures;
  const char* home = std::getenv("HOME");
  if (isFolder(home)) return home;
  return ".";
}

std::string screenshotPath(const std::string& folder, const std::string& moviePath, int64_t frame) {
  char number[32];
  // Zeros pad the number to six digits, so that names sort in frame order: frame 42 gives
  // -frame-000042. A negative index counts as 0.
  std::snprintf(number, sizeof number, "-frame-%06lld", static_cast<long long>(frame < 0 ? 0 : frame));
  const std::string stem = folder + "/" + movieDisplayName(moviePath) + number;
  std::string path = stem + ".png";
  // Numbering starts at 2: a second picture of frame 42 ends in -frame-000042-2.png. The bound on
  // n keeps the search finite.
  for (int n = 2; exists(path) && n < 10000; ++n) path = stem + "-" + std::to_string(n) + ".png";
  return path;
}

bool writeScreenshot(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int rgb555) {
  if (width <= 0 || height <= 0) return false;
  const size_t count = static_cast<size_t>(width) * height;
  const std::vector<uint8_t> file = encodePng(width, height, 3, rgb24FromDisplayPixels(pixels, count, rgb555));
  if (file.empty()) return false;
  // Through the platform's opening, which takes UTF-8 paths on every edition.
  std::FILE* f = openStdioFile(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only then.
  if (std::fclose(f) == 0 && written) return true;
  std::remove(path.c_str());  // no half-written picture left behind
  return false;
}

std::string saveScreenshot(const std::string& moviePath, int64_t frame) {
  int32_t width = 0, height = 0;
  visiblePictureSize(&width, &height);
  if (width <= 0 || height <= 0) return {};
  // readVisiblePicture is given no size, so the buffer must already have room for the whole
  // visible picture.
  std::vector<uint16_t> picture(static_cast<size_t>(width) * height);
  if (!readVisiblePicture(picture.data())) return {};
  const std::string path = screenshotPath(screenshotFolder(), moviePath, frame);
  return writeScreenshot(path, picture.data(), width, height, displayDevice.rgb555) ? path : std::string();
}

}  // namespace korvel

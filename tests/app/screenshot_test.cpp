// Screenshot names and files: named after the movie and the frame, never over an
// earlier one, in the pictures folder or home; the PNG holds the picture's colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "support/test_files.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Checks how a screenshot gets its name, its folder and its contents, in three tests that share
// nothing but the test file helper. The naming test creates the files whose names it was just
// given, because the next suffix depends on what is already on disk. The folder test changes the
// process environment and puts it back afterwards. The last test writes PNGs and has ImageMagick
// turn them back into raw bytes.
TEST(Screenshot, NamesAfterTheMovieAndFrame) {
  struct Case {
    const char* path;
    const char* name;
  };
  // Only the last extension goes, so "my movie.v2.gor" keeps ".v2". A leading dot is part of the
  // name, and a dot in a directory does not count.
  const Case cases[] = {{"/a/b/demo.lub", "demo"}, {"demo.qem", "demo"}, {"/x/my movie.v2.gor", "my movie.v2"},
                        {"/x/.hidden", ".hidden"}, {"/x/plain", "plain"}, {"/x.y/plain", "plain"}};
  for (const Case& c : cases) EXPECT_EQ(movieDisplayName(c.path), c.name) << c.path;

  const std::string folder = test::testFilePath("shots");
  // Files left by an earlier run would shift the suffixes expected below.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string first = screenshotPath(folder, "/m/demo.lub", 42);
  EXPECT_EQ(first, folder + "/demo-frame-000042.png");
  std::ofstream(first) << "x";
  EXPECT_EQ(screenshotPath(folder, "/m/demo.lub", 42), folder + "/demo-frame-000042-2.png");
  std::ofstream(folder + "/demo-frame-000042-2.png") << "x";
  EXPECT_EQ(screenshotPath(folder, "/m/demo.lub", 42), folder + "/demo-frame-000042-3.png");
  // A negative frame counts as 0, and no file has that name yet, so there is no suffix.
  EXPECT_EQ(screenshotPath(folder, "/m/demo.lub", -1), folder + "/demo-frame-000000.png");  // the preview
}

TEST(Screenshot, FolderIsPicturesThenHome) {
  const std::string pictures = test::testFilePath("pictures"), home = test::testFilePath("home");
  fs::create_directories(pictures);
  fs::create_directories(home);
  const char* oldPictures = std::getenv("XDG_PICTURES_DIR");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointers from getenv; these then only tell whether
  // the variable was set.
  const std::string keepPictures = oldPictures ? oldPictures : "", keepHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  EXPECT_EQ(screenshotFolder(), pictures);
  setenv("XDG_PICTURES_DIR", (pictures + "/missing").c_str(), 1);
  EXPECT_EQ(screenshotFolder(), home);
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(screenshotFolder(), home);
  if (oldPictures) setenv("XDG_PICTURES_DIR", keepPictures.c_str(), 1);
  // HOME still points at the test folder here, so it needs the unset branch; XDG_PICTURES_DIR was
  // already removed above.
  if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

TEST(Screenshot, PngHoldsThePicture) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  // 5-6-5 and 5-5-5 pixels: full red, full green, full blue, white, a mid grey.
  struct Case {
    int rgb555;
    std::vector<uint16_t> pixels;
  };
  const Case cases[] = {{0, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x0000}},
                        {1, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0x0000}}};
  // The grey 0x8410 is 16, 32, 16 in 5-6-5: 16 of 31 scales to 132, 32 of 63 to 130. In 5-5-5 all
  // three channels are 16, hence 132 throughout.
  const std::vector<int> want = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 132, 130, 132, 0, 0, 0};
  const std::vector<int> want555 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 132, 132, 132, 0, 0, 0};
  for (const Case& c : cases) {
    const std::string path = test::testFilePath("shot" + std::to_string(c.rgb555) + ".png");
    ASSERT_TRUE(writeScreenshot(path, c.pixels.data(), 3, 2, c.rgb555));
    FILE* p = popen(("convert " + path + " -depth 8 rgb:-").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<int> got;
    // An int keeps the byte 255, which white produces, apart from EOF.
    for (int ch; (ch = std::fgetc(p)) != EOF;) got.push_back(ch);
    pclose(p);
    EXPECT_EQ(got, c.rgb555 ? want555 : want) << "rgb555 " << c.rgb555;
  }
}

}  // namespace
}  // namespace korvel

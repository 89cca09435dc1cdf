// The install: programs, desktop entry, MIME package, icons and manual pages land in
// the prefix, and the desktop's MIME database then names each container by its magic
// bytes, whatever the file's extension.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_files.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;


std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  pclose(p);
  return out;
}

TEST(Install, DesktopFindsEachContainerByItsMagic) {
  for (const char* command : {"cmake", "update-mime-database", "gio"}) {
    if (!test::haveCommand(command)) GTEST_SKIP() << command << " is not installed";
  }
  const std::string prefix = test::testFilePath("prefix");
  fs::remove_all(prefix);
  ASSERT_EQ(std::system(("cmake --install " + std::string(KORVEL_BINARY_DIR) + " --prefix " + prefix + " >/dev/null").c_str()), 0);
  for (const char* file : {"bin/korvel-tool", "share/applications/korvel.desktop", "share/mime/packages/korvel-mime.xml",
                           "share/icons/hicolor/48x48/apps/korvel.png", "share/icons/hicolor/64x64/apps/korvel.png",
                           "share/icons/hicolor/128x128/apps/korvel.png", "share/icons/hicolor/256x256/apps/korvel.png",
                           "share/man/man1/korvel.1", "share/man/man1/korvel-tool.1"}) {
    EXPECT_TRUE(fs::exists(fs::path(prefix) / file)) << file;
  }
  // The install brought the prefix's caches up to date itself.
  EXPECT_TRUE(fs::exists(fs::path(prefix) / "share/mime/mime.cache"));
  if (test::haveCommand("update-desktop-database")) {
    std::ifstream cache(fs::path(prefix) / "share/applications/mimeinfo.cache");
    const std::string text((std::istreambuf_iterator<char>(cache)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("video/x-korvel=korvel.desktop;"), std::string::npos) << text;
  }
  // One player for several files from a file manager.
  std::ifstream entry(fs::path(prefix) / "share/applications/korvel.desktop");
  const std::string desktop((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(desktop.find("\nExec=korvel %F\n"), std::string::npos) << desktop;
  // Its second action plays in a desktop window; the entry is valid as a whole.
  EXPECT_NE(desktop.find("\nActions=window;\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\n[Desktop Action window]\nName=Play in a window\nExec=korvel --window %F\n"),
            std::string::npos)
      << desktop;
  if (test::haveCommand("desktop-file-validate")) {
    EXPECT_EQ(std::system(("desktop-file-validate " + (fs::path(prefix) / "share/applications/korvel.desktop").string())
                              .c_str()),
              0);
  }

  // Each container's first bytes under every extension the dialog offers, another one
  // and none.
  struct Container {
    const char* type;
    std::string head;
  };
  const Container containers[] = {
      {"video/x-korvel-qem", std::string("QEMF") + std::string(188, '\0')},
      {"video/x-korvel-gor", "BoK movie\n" + std::string(64, '\0')},
      {"video/x-korvel-lub", "LUB001" + std::string(64, '\0')},
  };
  const std::string dir = test::testFilePath("typed");
  fs::create_directories(dir);
  const std::string empty = test::testFilePath("xdg-home");
  fs::create_directories(empty);
  const std::string env = "XDG_DATA_DIRS=" + prefix + "/share XDG_DATA_HOME=" + empty + " ";
  for (const Container& c : containers) {
    for (const char* extension : {".qem", ".gor", ".tam", ".lub", ".bin", ""}) {
      const std::string path = dir + "/movie-" + std::string(c.type).substr(14) + extension;
      std::ofstream(path, std::ios::binary) << c.head;
      const std::string info = capture(env + "gio info -a standard::content-type " + path + " 2>&1");
      EXPECT_NE(info.find(std::string("standard::content-type: ") + c.type), std::string::npos)
          << path << "\n" << info;
    }
  }
  // A file with a movie's extension but no movie's magic is a KORVEL movie of no
  // definite container (the parent type), not one of the three.
  for (const char* extension : {".qem", ".gor", ".tam", ".lub"}) {
    const std::string path = dir + "/text" + extension;
    std::ofstream(path, std::ios::binary) << "just some text, not a movie\n";
    const std::string info = capture(env + "gio info -a standard::content-type " + path + " 2>&1");
    EXPECT_NE(info.find("standard::content-type: video/x-korvel\n"), std::string::npos) << path << "\n" << info;
  }
}

}  // namespace
}  // namespace korvel

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/dialog_selection.h"
#include "settings/player_settings.h"

namespace korvel {
namespace {

// The strings of a packed buffer from offset 0 up to the empty one.
std::vector<std::string> stringsOf(const char* buffer, int size) {
  std::vector<std::string> strings;
  for (int at = 0; at < size && buffer[at] != '\0'; at += static_cast<int>(std::strlen(buffer + at)) + 1) {
    strings.emplace_back(buffer + at);
  }
  return strings;
}

TEST(DialogSelectionTest, PacksOneFileOrAFolderAndNames) {
  struct Case {
    std::vector<std::string> files;
    int pathSize;
    int kept;
    std::vector<std::string> strings;
    int fileOffset;
  };
  const Case cases[] = {
      {{"/m/a.qem"}, kPathBytes, 1, {"/m/a.qem"}, 3},
      {{"/m/a.qem", "/m/b.gor", "/m/c.lub"}, kPathBytes, 3, {"/m", "a.qem", "b.gor", "c.lub"}, 3},
      {{"/a.qem", "/b.qem"}, kPathBytes, 2, {"/", "a.qem", "b.qem"}, 2},
      // Files from several folders (a search result): names relative to the shared folder.
      {{"/m/x/a.qem", "/m/y/b.qem"}, kPathBytes, 2, {"/m", "x/a.qem", "y/b.qem"}, 3},
      {{"/m/ab/a.qem", "/m/a/b.qem"}, kPathBytes, 2, {"/m", "ab/a.qem", "a/b.qem"}, 3},
      // "/m", 0, "a.qem", 0 and the final 0 are 10 bytes: the second name does not fit.
      {{"/m/a.qem", "/m/b.qem"}, 10, 1, {"/m", "a.qem"}, 3},
      {{"/m/a.qem", "/m/b.qem"}, 9, 0, {}, -1},
      {{"/m/a.qem"}, 9, 1, {"/m/a.qem"}, 3},
      {{"/m/a.qem"}, 8, 0, {}, -1},
      {{}, kPathBytes, 0, {}, -1},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(static_cast<std::size_t>(c.pathSize) + 8, '#');
    buffer[0] = '\0';
    int offset = -1;
    ASSERT_EQ(packSelection(c.files, buffer.data(), c.pathSize, offset), c.kept);
    EXPECT_EQ(offset, c.fileOffset);
    for (std::size_t at = static_cast<std::size_t>(c.pathSize); at < buffer.size(); ++at) {
      ASSERT_EQ(buffer[at], '#') << "written past the buffer";
    }
    if (c.kept == 0) continue;
    if (c.files.size() == 1) {
      EXPECT_EQ(std::vector<std::string>{buffer.data()}, c.strings);
    } else {
      EXPECT_EQ(stringsOf(buffer.data(), c.pathSize), c.strings);
    }
    // What the file loop tests: one full path when the first string reaches the offset.
    EXPECT_EQ(std::strlen(buffer.data()) >= static_cast<std::size_t>(offset), c.files.size() == 1);
  }
}

TEST(DialogSelectionTest, StartsInThePathsFolder) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
    const char* pathAfter;
  };
  const Case cases[] = {
      {"/m/a.qem", "/m/", "/m/a.qem", "/m/a.qem"},
      {"/m/sub/", "/m/sub/", "", ""},  // a folder: the name box starts empty
      {"/", "/", "", ""},
      {"a.qem", "", "a.qem", "a.qem"},  // no folder: the current directory
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    char path[kPathBytes];
    std::strcpy(path, c.path);
    const DialogStart start = dialogStartFor(path);
    EXPECT_EQ(start.folder, c.folder) << c.path;
    EXPECT_EQ(start.file, c.file) << c.path;
    EXPECT_STREQ(path, c.pathAfter);
  }
}

}  // namespace
}  // namespace korvel

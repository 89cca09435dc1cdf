// Every #include of the tree against the layer table of LAYERS.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "layers/layer_rules.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error. For LAYERS.md that means no
// rules at all, which the test of the layer names then reports.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

LayerRules treeRules() { return parseLayerRules(readText(fs::path(KORVEL_SOURCE_DIR) / "LAYERS.md")); }

// Folders beyond those listed here do not fail the test, but the number of platform header rows
// must match exactly, so a new row there needs a new count here.
TEST(LayersTest, TableNamesEveryLayer) {
  const LayerRules rules = treeRules();
  for (const char* folder : {"base", "platform", "movie", "codec", "sound", "display", "settings", "authoring",
                             "app", "platform/sdl", "platform/gtk", "platform/memory", "tools", "tests"}) {
    EXPECT_EQ(rules.mayInclude.count(folder), 1u) << folder;
  }
  EXPECT_EQ(rules.platformHeaders.size(), 4u);
}

// The paths are only compared as text, so a case may name a file that does not exist.
struct Case {
  const char* file;
  const char* include;
  bool quoted;
  bool allowed;
};

// The rules themselves: the upward and sideways includes that the tree must never hold.
TEST(LayersTest, RulesAllowDownwardIncludesOnly) {
  // The cases run against the real table and not a made-up one, so an edit of LAYERS.md can change
  // their outcome.
  const LayerRules rules = treeRules();
  const Case cases[] = {
      {"codec/nibble_frame.cpp", "movie/movie_info.h", true, true},
      {"codec/nibble_frame.cpp", "app/playback_state.h", true, false},
      {"movie/movie_open.cpp", "base/last_error.h", true, true},
      {"movie/movie_open.cpp", "authoring/movie_writer.h", true, false},
      {"sound/audio_queue.cpp", "codec/pixel_lut.h", true, false},
      {"base/last_error.cpp", "platform/clock.h", true, false},
      {"platform/clock.cpp", "settings/player_settings.h", true, false},
      {"platform/sdl/window_sdl.cpp", "platform/window.h", true, true},
      {"platform/sdl/window_sdl.cpp", "platform/gtk/gtk_init.h", true, false},
      {"app/program_entry.cpp", "platform/gtk/gtk_init.h", true, false},
      {"app/playback.cpp", "platform/memory/memory_backend.h", true, false},
      {"editions/linux/main.cpp", "platform/gtk/gtk_backend.h", true, true},
      {"tools/cmd_info.cpp", "app/playback.h", true, false},
      {"tests/app/playback_test.cpp", "platform/memory/sound_memory.h", true, true},
      {"platform/sdl/sound_sdl.cpp", "SDL.h", false, true},
      {"app/main_window.cpp", "SDL.h", false, false},
      {"platform/gtk/dialog_gtk.cpp", "gtk/gtk.h", false, true},
      {"platform/gtk/message_box_gtk.cpp", "SDL.h", false, false},
      {"tests/dialog/dialog_test.cpp", "gtk/gtk.h", false, false},
      {"display/compose.cpp", "ddraw.h", false, false},
      {"platform/win32/display_win32.cpp", "ddraw.h", false, true},
      {"platform/web/sound_web.cpp", "emscripten/atomic.h", false, true},
      {"codec/nibble_frame.cpp", "cstdint", false, true},
  };
  for (const Case& c : cases) {
    // Only whether a reason came back is compared; its wording is free.
    EXPECT_EQ(checkInclude(rules, c.file, c.include, c.quoted).empty(), c.allowed) << c.file << " -> " << c.include;
  }
}

// Each file of the tree under a folder of the table, each of its #include lines.
TEST(LayersTest, TreeKeepsTheTable) {
  // The scan is line by line and knows no preprocessor state, so an #include inside a disabled #if
  // block is checked as well.
  const LayerRules rules = treeRules();
  const fs::path root(KORVEL_SOURCE_DIR);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".hpp") continue;
    // The rules match folders from the top of the tree with forward slashes, so the path is made
    // relative and generic before the lookup.
    const std::string file = fs::relative(entry.path(), root).generic_string();
    // Files outside the table are neither checked nor counted.
    if (layerOf(rules, file).empty()) continue;
    ++files;
    std::stringstream text(readText(entry.path()));
    std::string line;
    int number = 0;
    while (std::getline(text, line)) {
      // Counted before any line is skipped, so the number in a failure message is the line's place
      // in the file, starting from 1.
      ++number;
      const auto hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line.compare(hash, 1, "#") != 0) continue;
      // Blanks may stand before and after the hash: "  #  include" is still recognised.
      const auto word = line.find_first_not_of(" \t", hash + 1);
      if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
      // The match above guarantees seven characters, so the search starts inside the line or at
      // its end. An #include of a macro has no delimiter and is passed over.
      const auto open = line.find_first_of("\"<", word + 7);
      if (open == std::string::npos) continue;
      // The opening character settles both where the spelling ends and, further down, whether the
      // include counts as quoted.
      const char closer = line[open] == '"' ? '"' : '>';
      const auto close = line.find(closer, open + 1);
      if (close == std::string::npos) continue;
      const std::string spelling = line.substr(open + 1, close - open - 1);
      // A quoted name without a folder, such as "movie_fixtures.h", belongs to no row and
      // therefore passes.
      const std::string why = checkInclude(rules, file, spelling, closer == '"');
      EXPECT_TRUE(why.empty()) << file << ":" << number << ": #include " << line[open] << spelling << closer
                               << ": " << why;
    }
  }
  // Without this floor, a wrong root or an empty table would leave nothing to check and the test
  // would still pass.
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace korvel

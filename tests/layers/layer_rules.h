// The layer table of LAYERS.md and the check of one #include against it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvel {

struct LayerRules {
  // folder -> folders it may include ("*": any).
  std::map<std::string, std::set<std::string>> mayInclude;
  // A platform's header prefixes and the one folder that may include them.
  struct PlatformHeaders {
    std::string platform;
    std::vector<std::string> prefixes;
    std::string onlyIn;
  };
  std::vector<PlatformHeaders> platformHeaders;
};

// Reads both tables from the text of LAYERS.md.
LayerRules parseLayerRules(const std::string& text);

// The row a file or an included path belongs to: the longest folder of the table that
// holds it, or "" when none does.
std::string layerOf(const LayerRules& rules, const std::string& path);

// "" when `file` (a path from the top of the tree) may have the line `#include
// <spelling>` (quoted: "..." form, the included path from the top of the tree);
// otherwise why not.
std::string checkInclude(const LayerRules& rules, const std::string& file, const std::string& spelling,
                         bool quoted);

}  // namespace korvel

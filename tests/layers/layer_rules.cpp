/*
 * Turns the tables in a Markdown text into include rules and judges single #include lines against
 * them. Parsing splits each line into cells, and the number of cells decides which kind of rule
 * the row becomes. A check finds the row of the including file by its longest matching folder,
 * then compares an angle-bracket spelling with the platform prefixes, or looks up the row of a
 * quoted path in the same way. The rules are passed in on each call, and paths are compared as
 * text without touching the disk.
 */
#include "layers/layer_rules.h"

#include <sstream>

namespace korvel {

namespace {

// Backticks are stripped along with blanks, so a folder written as code in the table is stored
// under its bare name.
std::string trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t`");
  if (begin == std::string::npos) return "";
  const auto end = s.find_last_not_of(" \t`");
  return s.substr(begin, end - begin + 1);
}

// The cells of a table row "| a | b |", or nothing for other lines and the rule line.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  const std::string t = trim(line);
  if (t.size() < 2 || t.front() != '|' || t.back() != '|') return out;
  std::string cell;
  // Starts after the leading bar. Each later bar closes a cell, and as the line ends in a bar, no
  // cell is left open.
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] == '|') {
      out.push_back(trim(cell));
      cell.clear();
    } else {
      cell += t[i];
    }
  }
  // A first cell of dashes only marks the rule line. An empty first cell passes the same test, so
  // such a row is dropped too.
  if (!out.empty() && out[0].find_first_not_of("-") == std::string::npos) out.clear();
  return out;
}

std::vector<std::string> list(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = trim(item);
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// The slash keeps "platform" from holding "platforms/a.h". The size test comes first, so the index
// stays inside the path.
bool holds(const std::string& folder, const std::string& path) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

LayerRules parseLayerRules(const std::string& text) {
  LayerRules rules;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = cells(line);
    if (c.size() == 2 && c[0] != "folder") {
      // The entry is created even if the second cell lists nothing, so a folder that may include
      // no other is still a layer.
      std::set<std::string>& allowed = rules.mayInclude[c[0]];
      for (const std::string& folder : list(c[1])) allowed.insert(folder);
    } else if (c.size() == 3 && c[0] != "platform") {
      rules.platformHeaders.push_back({c[0], list(c[1]), c[2]});
    }
  }
  return rules;
}

std::string layerOf(const LayerRules& rules, const std::string& path) {
  std::string best;
  for (const auto& [folder, allowed] : rules.mayInclude) {
    // Nested folders both match: for "platform/sdl/window_sdl.cpp", "platform/sdl" wins over
    // "platform" whatever the map order.
    if (holds(folder, path) && folder.size() > best.size()) best = folder;
  }
  return best;
}

std::string checkInclude(const LayerRules& rules, const std::string& file, const std::string& spelling,
                         bool quoted) {
  const std::string from = layerOf(rules, file);
  if (from.empty()) return "";
  if (!quoted) {
    for (const LayerRules::PlatformHeaders& p : rules.platformHeaders) {
      for (const std::string& prefix : p.prefixes) {
        if (spelling.compare(0, prefix.size(), prefix) == 0 && from != p.onlyIn) {
          return "a " + p.platform + " header belongs in " + p.onlyIn + " only";
        }
      }
    }
    return "";
  }
  const std::string to = layerOf(rules, spelling);
  if (to.empty() || to == from) return "";
  // The key came from this same map, so at() finds it.
  const std::set<std::string>& allowed = rules.mayInclude.at(from);
  // Permission is by exact row: a right to include "platform" does not extend to "platform/gtk" if
  // that has its own row.
  if (allowed.count("*") != 0 || allowed.count(to) != 0) return "";
  return from + " may not include " + to;
}

}  // namespace korvel

/*
 * Turns start-up arguments into changes to PlayerSettings and movie paths. matchOption only
 * recognises an option and says where its text ends; the parser then checks that the token ends
 * there too, and only then lets applyOption change the settings. Both parsers work from left to
 * right and stop at the first bad token, so what came before it stays applied when they return 0.
 */
#include "settings/command_line.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

enum class Effect {
  kNone, kWide, kBltWait, kOverlay, kZoom, kPlayRate, kCascade, kBench, kLoop,
  kNtsc, kEnd, kNoPause, kNoSound, kRuno, kGrid, kScreenSize,
};

struct Option {
  Effect effect = Effect::kNone;
  int32_t a = 0;
  int32_t b = 0;
};

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
// lower must be a lower-case ASCII letter; its capital is worked out from it.
bool isEither(char ch, char lower) { return ch == lower || ch == lower - 'a' + 'A'; }

bool startsWith(const char* p, const char* text) {
  return std::strncmp(p, text, std::strlen(text)) == 0;
}

// Reads a run of at least one decimal digit into out; nullptr when there is none or the
// number does not fit 32 bits signed.
const char* readNumber(const char* p, int32_t& out) {
  if (!isDigit(*p)) return nullptr;
  int64_t value = 0;
  while (isDigit(*p)) {
    value = value * 10 + (*p - '0');
    // Checking after each digit keeps the 64-bit value from overflowing on a long run: 2147483647
    // passes, 2147483648 is refused.
    if (value > INT32_MAX) return nullptr;
    ++p;
  }
  out = static_cast<int32_t>(value);
  return p;
}

// p is the character after the "-". Returns the character after the option's text and
// fills option, or nullptr when the text names no option. The caller checks that the
// option is followed by the end of its token.
const char* matchOption(const char* p, Option& option) {
  const char ch = *p;
  // Accepted anywhere but without effect here, because option keeps kNone; checkNoConfigOption or
  // checkNoConfigArguments acts on a leading "-i".
  if (isEither(ch, 'i')) return p + 1;
  if (isEither(ch, 'w')) {
    // The longer word is tried first, or "-wait" would match as "-w" and be refused for the "ait"
    // left over. Only the first letter may be in either case.
    if (startsWith(p + 1, "ait")) {
      option.effect = Effect::kBltWait;
      return p + 4;
    }
    option.effect = Effect::kWide;
    return p + 1;
  }
  if (isEither(ch, 'o')) {
    option.effect = Effect::kOverlay;
    return p + 1;
  }
  if (isEither(ch, 'd')) {
    const char* q = p + 1;
    // A bare "-d" means scale 2, while "-d3" goes on to readNumber below and gives 3.
    if (isBlank(*q)) {
      option = {Effect::kZoom, 2, 0};
      return q;
    }
    if (startsWith(q, "rop")) {
      option.effect = Effect::kPlayRate;
      return q + 3;
    }
    if (startsWith(q, "elay")) {
      q += 4;
      // Exactly one digit from 0 to 2 must follow. For "-delay12" the result points at the "2",
      // and the caller refuses the token.
      if (*q < '0' || *q > '2') return nullptr;
      option = {Effect::kCascade, *q - '0', 0};
      return q + 1;
    }
    option.effect = Effect::kZoom;
    return readNumber(q, option.a);
  }
  if (isEither(ch, 'c')) {
    option.effect = Effect::kBench;
    return p + 1;
  }
  if (isEither(ch, 'l')) {
    option.effect = Effect::kLoop;
    return p + 1;
  }
  if (isEither(ch, 'n')) {
    // Only capitals match here: "-ntsc" falls through to the two-letter options and is refused, as
    // "t" is none of them.
    if (ch == 'N' && startsWith(p + 1, "TSC")) {
      option.effect = Effect::kNtsc;
      return p + 4;
    }
    const char next = p[1];
    if (isEither(next, 'l')) option.effect = Effect::kEnd;
    else if (isEither(next, 'p')) option.effect = Effect::kNoPause;
    else if (isEither(next, 's')) option.effect = Effect::kNoSound;
    else return nullptr;
    return p + 2;
  }
  if (startsWith(p, "runo")) {
    option.effect = Effect::kRuno;
    return p + 4;
  }
  // The text is the number of pictures, the value the side of the square: "-16" gives side 4. No
  // text begins another, so their order does not matter; "-40" matches "4" and is refused for the
  // "0" left over.
  static const struct { const char* text; int32_t side; } kGrids[] = {
      {"4", 2}, {"9", 3}, {"16", 4}, {"25", 5}, {"36", 6}};
  for (const auto& grid : kGrids) {
    if (startsWith(p, grid.text)) {
      option = {Effect::kGrid, grid.side, 0};
      return p + std::strlen(grid.text);
    }
  }
  if (isEither(ch, 's')) {
    option.effect = Effect::kScreenSize;
    // The form is "-s640,480": both numbers are needed, with no blank around the comma.
    const char* q = readNumber(p + 1, option.a);
    if (!q || *q != ',') return nullptr;
    return readNumber(q + 1, option.b);
  }
  return nullptr;
}

// Later options overwrite earlier ones: after "-d2 -d3" the scale is 3, and "-l" and "-nl" compete
// for the same afterPlay field.
void applyOption(const Option& option, PlayerSettings& s) {
  switch (option.effect) {
    case Effect::kNone: break;
    case Effect::kWide: s.wide = 1; break;
    case Effect::kBltWait: s.bltWait = 1; break;
    case Effect::kOverlay: s.overlay = 1; break;
    case Effect::kZoom: s.scale = option.a; break;
    case Effect::kPlayRate: s.showPlayRate = 1; break;
    case Effect::kCascade: s.cascade = option.a; break;
    case Effect::kBench: s.benchMode = 1; break;
    case Effect::kLoop: s.afterPlay = kAfterPlayLoop; break;
    case Effect::kNtsc: setNtsc(s, 1); break;
    case Effect::kEnd: s.afterPlay = kAfterPlayEnd; break;
    case Effect::kNoPause: s.noPause = 1; break;
    case Effect::kNoSound: s.sound = 0; break;
    case Effect::kRuno: setRuno(s, 1); break;
    case Effect::kGrid: s.gridSide = option.a; break;
    case Effect::kScreenSize:
      s.screenWidth = option.a;
      s.screenHeight = option.b;
      std::snprintf(s.screenSizeFrom, sizeof s.screenSizeFrom, "the command line");
      break;
  }
}

// Copies a path token of length bytes; false when it does not fit currentPath.
bool takePath(const char* token, std::size_t length, char* currentPath, bool& havePath) {
  // A length equal to kPathBytes is refused as well, since the closing '\0' needs one byte.
  if (havePath || length >= static_cast<std::size_t>(kPathBytes)) return false;
  std::memcpy(currentPath, token, length);
  currentPath[length] = '\0';
  havePath = true;
  return true;
}

bool allBlank(const std::string& arg) {
  for (char ch : arg) {
    if (ch != ' ' && ch != '\t') return false;
  }
  return true;
}

}  // namespace

int isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\0'; }

// The "-i" is only looked at, not removed, so the full parse meets it again and accepts it.
int checkNoConfigOption(const char* commandLine, PlayerSettings& settings) {
  const char* p = commandLine;
  while (*p == ' ' || *p == '\t') ++p;
  if (p[0] == '-' && isEither(p[1], 'i') && isBlank(p[2])) {
    settings.saveConfig = 0;
    return 0;
  }
  return 1;
}

int parseCommandLine(const char* commandLine, PlayerSettings& settings, char* currentPath) {
  bool havePath = false;
  const char* p = commandLine;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return 1;
    if (*p != '-') {
      const char* end = p;
      while (!isBlank(*end)) ++end;
      if (!takePath(p, static_cast<std::size_t>(end - p), currentPath, havePath)) return 0;
      p = end;
      continue;
    }
    Option option;
    const char* end = matchOption(p + 1, option);
    // Refuses leftovers after a known option, such as the "x" of "-lx", before anything is
    // applied.
    if (!end || !isBlank(*end)) return 0;
    applyOption(option, settings);
    p = end;
  }
}

SplitArguments splitPortOptions(const std::vector<std::string>& args,
                                const std::vector<std::string>& valueOptions) {
  SplitArguments split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      split.playerArgs.push_back(arg);
      continue;
    }
    PortOption option;
    const std::size_t equals = arg.find('=');
    // The name ends at the first "=", so "--present-log=a=b" has the value "a=b". With no "=",
    // substr takes the whole argument.
    option.name = arg.substr(0, equals);
    if (equals != std::string::npos) {
      option.value = arg.substr(equals + 1);
      option.hasValue = true;
    }
    bool takesValue = false;
    for (const std::string& name : valueOptions) takesValue = takesValue || name == option.name;
    if (takesValue && !option.hasValue) {
      // The option is still added to portOptions without its value; only ok tells of the lack.
      if (i + 1 >= args.size()) {
        split.ok = false;
      } else {
        // The next argument is taken whatever it begins with, even "--", and the increment keeps
        // it from being sorted again.
        option.value = args[++i];
        option.hasValue = true;
      }
    }
    split.portOptions.push_back(option);
  }
  return split;
}

// The first argument that is not blank decides: the loop returns on it either way.
int checkNoConfigArguments(const std::vector<std::string>& args, PlayerSettings& settings) {
  for (const std::string& arg : args) {
    if (allBlank(arg)) continue;
    if (arg == "-i" || arg == "-I") {
      settings.saveConfig = 0;
      return 0;
    }
    return 1;
  }
  return 1;
}

int parseArguments(const std::vector<std::string>& args, PlayerSettings& settings,
                   char* currentPath, std::vector<std::string>* paths) {
  bool havePath = false;
  for (const std::string& arg : args) {
    // Without this skip an empty argument would be taken as a path, since it does not begin with
    // "-".
    if (allBlank(arg)) continue;
    if (arg[0] != '-') {
      // The first path goes past this branch to takePath, which fills currentPath and sets
      // havePath; only later ones are handled here.
      if (paths != nullptr && havePath) {
        // One movie after another: each must fit the path buffer that plays it.
        if (arg.size() >= static_cast<std::size_t>(kPathBytes)) return 0;
        paths->push_back(arg);
        continue;
      }
      if (!takePath(arg.data(), arg.size(), currentPath, havePath)) return 0;
      if (paths != nullptr) paths->push_back(arg);
      continue;
    }
    Option option;
    const char* end = matchOption(arg.c_str() + 1, option);
    // Stricter than the text form, where a blank also ends an option: "-d 3" given as one argument
    // is refused.
    if (!end || *end != '\0') return 0;
    applyOption(option, settings);
  }
  return 1;
}

}  // namespace korvel

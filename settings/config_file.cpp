#include "settings/config_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/program.h"
#include "settings/cp932.h"

namespace korvel {

namespace {

constexpr int kPieceChars = kConfigLineBytes - 1;
constexpr char kFilePathKey[] = "FILE_PATH";

// Reads a file the way a text stream does: CR LF comes as one line feed, and the text
// ends at the first 0x1A byte.
class TextReader {
 public:
  explicit TextReader(std::FILE* file) : file_(file) {}

  // The next character, or EOF.
  int next() {
    if (ended_) return EOF;
    int ch = std::fgetc(file_);
    if (ch == 0x1A || ch == EOF) {
      ended_ = true;
      return EOF;
    }
    if (ch == '\r') {
      const int after = std::fgetc(file_);
      if (after == '\n') return '\n';
      if (after != EOF) std::ungetc(after, file_);
    }
    return ch;
  }

  // Up to kPieceChars characters, ending after a line feed; -1 at the end of the text.
  int readPiece(char* piece) {
    int length = 0;
    while (length < kPieceChars) {
      const int ch = next();
      if (ch == EOF) break;
      piece[length++] = static_cast<char>(ch);
      if (ch == '\n') break;
    }
    piece[length] = '\0';
    return length == 0 ? -1 : length;
  }

 private:
  std::FILE* file_;
  bool ended_ = false;
};

bool isSpace(char ch) { return ch == ' ' || ch == '\t'; }

// Reads a number the way atoi does (leading white space, a sign, digits up to the first
// other character, 0 when there are none); a number beyond 32 bits is held at the
// nearest 32-bit limit instead of wrapping.
int32_t readNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// filePath from FILE_PATH's stored bytes; empty when they are no path of this system or
// the path does not fit.
void setFilePath(const char* stored, PlayerSettings& s) {
  std::string path;
  if (!utf8FromStoredPath(stored, path) || path.size() >= sizeof s.filePath) path.clear();
  std::memcpy(s.filePath, path.c_str(), path.size() + 1);
}

void applyKey(const char* key, const char* value, PlayerSettings& s) {
  auto is = [&](const char* name) { return std::strcmp(key, name) == 0; };
  auto valueIs = [&](const char* text) { return std::strcmp(value, text) == 0; };
  if (is("SCREEN_X")) {
    const int32_t n = readNumber(value);
    if (n > 0) s.screenWidth = n;
  } else if (is("SCREEN_Y")) {
    const int32_t n = readNumber(value);
    if (n > 0) s.screenHeight = n;
  } else if (is("SIZE")) {
    if (valueIs("WIDE")) {
      s.wide = 1;
    } else {
      const int32_t n = readNumber(value);
      if (n > 0) {
        s.scale = n;
        s.wide = 0;
      }
    }
  } else if (is("RATE")) {
    s.ntsc = valueIs("NTSC") ? 1 : 0;
    s.runo = valueIs("RUNO") ? 1 : 0;
  } else if (is("EFFECT")) {
    const int32_t n = readNumber(value);
    for (int32_t side = 1; side <= 6; ++side) {
      if (n == side * side) s.gridSide = side;
    }
  } else if (is("DELAY")) {
    s.cascade = readNumber(value);
  } else if (is("SOUND")) {
    s.sound = valueIs("ON") ? 1 : 0;
  } else if (is("PAUSE")) {
    s.noPause = valueIs("ON") ? 0 : 1;
  } else if (is("LOOP")) {
    const int32_t n = readNumber(value);
    if (n >= 0 && n <= 2) s.afterPlay = n;
  } else if (is("OVERLAY")) {
    s.overlay = valueIs("ON") ? 1 : 0;
  } else if (is("BLT_WAIT")) {
    s.bltWait = valueIs("ON") ? 1 : 0;
  } else if (is(kFilePathKey)) {
    setFilePath(value, s);
  }
}

// A FILE_PATH line longer than one piece: the rest of the line belongs to the path, so
// it is read whole instead of in pieces. A path that does not fit filePath is dropped.
void readLongFilePath(TextReader& reader, const char* start, PlayerSettings& s) {
  std::string path = start;
  bool fits = path.size() < sizeof s.filePath;
  for (int ch = reader.next(); ch != EOF && ch != '\n'; ch = reader.next()) {
    if (path.size() + 1 < sizeof s.filePath) {
      path.push_back(static_cast<char>(ch));
    } else {
      fits = false;
    }
  }
  if (fits) setFilePath(path.c_str(), s);
}

// One banner for every edition, so that a file goes from one edition to another and back
// unchanged.
constexpr char kBanner[] = "# KORVEL for Windows DirectX/Linux: QEM/LUB/GOR/TAM #";
static_assert(sizeof kBanner - 1 == 53, "the banner is as wide as the rule above it");
constexpr char kRule[] = "#####################################################";
static_assert(sizeof kRule - 1 == 53);

}  // namespace

void directoryOf(const char* path, char* out, int outSize) {
  if (outSize <= 0) return;
  std::snprintf(out, static_cast<std::size_t>(outSize), "%s", path);
  char* cut = nullptr;
  for (char* p = out; *p != '\0'; ++p)
    if (std::strchr(folderSeparators(), *p) != nullptr) cut = p;
  if (cut) {
    cut[1] = '\0';
  } else {
    out[0] = '\0';
  }
}

namespace {

bool fileExists(const char* path) { return pathExists(path); }
bool fileWritable(const char* path) { return pathWritable(path); }

// The user's own file in a folder that ends in a separator (none when it is empty).
std::string userConfigPath(const std::string& folder) { return folder.empty() ? folder : folder + kConfigFileName; }

bool fits(const std::string& path) { return !path.empty() && path.size() < static_cast<std::size_t>(kPathBytes); }

}  // namespace

namespace {

// The place for a program whose user file would be user; besideWhenWritable: a program
// whose folder can be written keeps its settings there even before the file exists (the
// Windows rule).
ConfigPlace choosePlace(const char* programPath, std::string user, bool besideWhenWritable,
                        bool (*exists)(const char* path), bool (*writable)(const char* path)) {
  if (exists == nullptr) exists = fileExists;
  if (writable == nullptr) writable = fileWritable;
  ConfigPlace place;
  if (!fits(user)) user.clear();
  char folder[kPathBytes];
  directoryOf(programPath ? programPath : "", folder);
  const std::string beside = folder[0] != '\0' ? std::string(folder) + kConfigFileName : std::string();
  if (besideWhenWritable && fits(beside) && !exists(beside.c_str()) && folderWritable(folder)) {
    place.write = beside;
    return place;
  }
  if (fits(beside) && exists(beside.c_str())) {
    place.reads.push_back(beside);
    if (writable(beside.c_str())) {
      place.write = beside;
      return place;
    }
    // Read-only portable settings: the user's own file goes over them and takes the writing.
    if (!user.empty()) {
      place.notice = beside + " cannot be written; the settings are kept in " + user;
    }
  }
  if (!user.empty()) {
    place.reads.push_back(user);
    place.write = user;
  }
  return place;
}

}  // namespace

ConfigPlace chooseConfigPlace(const char* programPath, const char* xdgConfigHome, const char* home,
                              bool (*exists)(const char* path), bool (*writable)(const char* path)) {
  return choosePlace(programPath, userConfigPath(xdgConfigFolder(xdgConfigHome, home)), false, exists, writable);
}

ConfigPlace buildConfigPlace() {
  const std::string program = programFilePath();
  return choosePlace(program.c_str(), userConfigPath(userConfigFolder()), settingsBesideProgram(), nullptr, nullptr);
}

void trimLineEnd(char* line) {
  const std::size_t length = std::strlen(line);
  if (length > 0 && (line[length - 1] == '\n' || line[length - 1] == 0x1A)) {
    line[length - 1] = '\0';
  }
}

int splitKeyValue(const char* line, char* key, char* value) {
  const char* p = line;
  while (*p != '\0' && !isSpace(*p) && *p != '=') ++p;
  const std::size_t keyLength = static_cast<std::size_t>(p - line);
  while (isSpace(*p)) ++p;
  if (*p != '=') return 0;
  ++p;
  while (isSpace(*p)) ++p;
  std::snprintf(key, kConfigLineBytes, "%.*s", static_cast<int>(keyLength), line);
  std::snprintf(value, kConfigLineBytes, "%s", p);
  return 1;
}

void readConfig(const char* configPath, PlayerSettings& settings) {
  std::FILE* file = openStdioFile(configPath, "rb");
  if (!file) {
    // No file yet is the first run; anything else is worth saying.
    if (errno != ENOENT) std::fprintf(stderr, "korvel: cannot read %s: %s\n", configPath, std::strerror(errno));
    return;
  }
  TextReader reader(file);
  char piece[kConfigLineBytes];
  char key[kConfigLineBytes];
  char value[kConfigLineBytes];
  bool atLineStart = true;
  int length;
  while ((length = reader.readPiece(piece)) >= 0) {
    const bool pieceAtLineStart = atLineStart;
    const bool lineGoesOn = piece[length - 1] != '\n';
    atLineStart = !lineGoesOn;
    trimLineEnd(piece);
    if (piece[0] == '\0' || piece[0] == '#') continue;
    if (!splitKeyValue(piece, key, value)) continue;
    if (pieceAtLineStart && lineGoesOn && length == kPieceChars &&
        std::strcmp(key, kFilePathKey) == 0) {
      readLongFilePath(reader, value, settings);
      atLineStart = true;
      continue;
    }
    const int32_t width = settings.screenWidth, height = settings.screenHeight;
    applyKey(key, value, settings);
    if (settings.screenWidth != width || settings.screenHeight != height) {
      std::snprintf(settings.screenSizeFrom, sizeof settings.screenSizeFrom, "SCREEN_X/SCREEN_Y of %s", configPath);
    }
  }
  std::fclose(file);
}

bool configFileText(const PlayerSettings& s, const char* currentPath, std::string& out) {
  // A path holding a line end cannot be kept on one line: it is left out rather than
  // let it start lines of its own.
  // A path with no stored form (on Windows: no code page 932 form) is left out too:
  // an empty FILE_PATH, never a damaged one.
  std::string path;
  const bool pathFits = std::strpbrk(currentPath, "\r\n\x1A") == nullptr;
  if (!pathFits || !storedPathFromUtf8(currentPath, path)) path.clear();
  const char* rate = s.runo == 1 ? "RATE     = RUNO" : s.ntsc == 1 ? "RATE     = NTSC" : "RATE     = NORMAL";
  const int32_t copies = s.gridSide >= 2 && s.gridSide <= 6 ? s.gridSide * s.gridSide : 1;

  struct Line {
    bool comment;      // Japanese text: converted to code page 932
    std::string text;  // ASCII, or the path's own bytes
  };
  const Line lines[] = {
      {false, kRule},
      {false, kBanner},
      {false, kRule},
      {false, ""},
      {false, ""},
      {false, ""},
      {true, "# ファイルパス( 文字列指定なしでカレントディレクトリから )"},
      {false, "FILE_PATH = " + path},
      {false, ""},
      {true, "# 画面サイズ"},
      {false, "SCREEN_X = " + std::to_string(s.screenWidth)},
      {false, "SCREEN_Y = " + std::to_string(s.screenHeight)},
      {false, ""},
      {true, "# 画面拡大( WIDE , 1 , 2 , 3 ,4 )"},
      {false, s.wide == 1 ? std::string("SIZE     = WIDE") : "SIZE     = " + std::to_string(s.scale)},
      {false, ""},
      {true, "# オーバーレイ表示( ON , OFF )"},
      {false, s.overlay == 1 ? "OVERLAY  = ON" : "OVERLAY  = OFF"},
      {false, ""},
      {true, "#フレームレート補正( NORMAL , RUNO , NTSC )"},
      {false, rate},
      {false, ""},
      {true, "# 同時表示数( 1 , 4 , 9 , 16 , 25 , 36 )"},
      {false, "EFFECT   = " + std::to_string(copies)},
      {false, ""},
      {true, "# エフェクト遅延( 0 , 1 )"},
      {false, s.cascade == 1 ? "DELAY    = 1" : "DELAY    = 0"},
      {false, ""},
      {true, "# サウンド( ON , OFF )"},
      {false, s.sound == 1 ? "SOUND    = ON" : "SOUND    = OFF"},
      {false, ""},
      {true, "#再生前の一時停止( ON , OFF )"},
      {false, s.noPause == 1 ? "PAUSE    = OFF" : "PAUSE    = ON"},
      {false, ""},
      {true, "#再生後の処理( 0=KEY , 1=END , 2=LOOP )"},
      {false, "LOOP     = " + std::to_string(s.afterPlay)},
      {false, ""},
      {true, "#多画面時にウェイト( ON , OFF )"},
      {false, s.bltWait == 1 ? "BLT_WAIT = ON" : "BLT_WAIT = OFF"},
  };
  static_assert(sizeof lines / sizeof lines[0] == 39);
  std::string text;
  for (const Line& line : lines) {
    if (line.comment) {
      if (!appendCp932(line.text.c_str(), text)) return false;
    } else {
      text += line.text;
    }
    text += "\r\n";
  }
  out = std::move(text);
  return true;
}

int writeConfig(const char* configPath, const PlayerSettings& settings, const char* currentPath) {
  if (settings.saveConfig == 0) return 1;
  std::string text;
  // The whole text is formed first, so a failure leaves the old file as it was.
  if (!configFileText(settings, currentPath, text)) return 0;
  const auto fail = [configPath](int error) {
    std::fprintf(stderr, "korvel: cannot write %s: %s\n", configPath, std::strerror(error != 0 ? error : EIO));
    return 0;
  };
  if (!makeParentFolders(configPath)) return fail(errno);
  std::FILE* file = openStdioFile(configPath, "wb");
  if (!file) return fail(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeError = written ? 0 : errno;
  if (std::fclose(file) != 0) return fail(written ? errno : writeError);
  return written ? 1 : fail(writeError);
}

}  // namespace korvel

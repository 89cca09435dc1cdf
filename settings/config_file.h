// The configuration file ".korvel": PlayerSettings kept from one run to the next.
//
// Read once at start over the defaults (before the command line), written once at the
// end from PlayerSettings and currentPath. The file is code page 932 text with CR LF line
// ends; its keys and values are ASCII, and FILE_PATH holds the path's own bytes (UTF-8
// on this system), so any path the system can name comes back unchanged.
//
// Where it lives: beside the program only when the program's directory already holds a
// ".korvel" (a portable set-up); otherwise $XDG_CONFIG_HOME/korvel/.korvel (by default
// ~/.config/korvel/.korvel), whose folder is made when the file is written. So an
// installed program never writes into its bin/ folder. A ".korvel" beside the program
// that cannot be written is read and left alone: the user's own file is read over it
// and the settings are written there.
#pragma once

#include <string>
#include <vector>

#include "settings/player_settings.h"

namespace korvel {

constexpr char kConfigFileName[] = ".korvel";
constexpr int kConfigLineBytes = 256;  // a line is read in pieces of 255 characters

// Copies path into out (outSize bytes) and cuts it after its last '/', keeping the '/';
// out becomes empty when path has none. A '/' byte never occurs inside a UTF-8
// multibyte character, so the cut never splits one.
void directoryOf(const char* path, char* out, int outSize = kPathBytes);

// Where the settings are read from and written to.
struct ConfigPlace {
  std::vector<std::string> reads;  // read in this order, each over the ones before
  std::string write;               // written at the end; empty when no place is found
  std::string notice;              // for standard error when written elsewhere than read
};

// The place for a program at programPath (may be empty when unknown), with the
// environment's XDG_CONFIG_HOME and HOME (either may be null; only absolute ones
// count). exists and writable test a path (the real file system when null). Paths that
// do not fit kPathBytes are left out.
ConfigPlace chooseConfigPlace(const char* programPath, const char* xdgConfigHome, const char* home,
                              bool (*exists)(const char* path) = nullptr,
                              bool (*writable)(const char* path) = nullptr);

// chooseConfigPlace for this program: /proc/self/exe and the environment.
ConfigPlace buildConfigPlace();

// Removes the last character when it is a line feed or 0x1A.
void trimLineEnd(char* line);

// 1, with key and value (kConfigLineBytes each) filled, when line has the form
// key = value (blanks around "=" optional, the value kept to its end); 0 otherwise.
int splitKeyValue(const char* line, char* key, char* value);

// Reads the file over settings. A file that cannot be opened changes nothing.
void readConfig(const char* configPath, PlayerSettings& settings);

// The file's bytes for settings and currentPath: the 39 lines, code page 932, CR LF.
// false when the text cannot be converted.
bool configFileText(const PlayerSettings& settings, const char* currentPath, std::string& out);

// Writes the file anew unless settings.saveConfig is 0, making its folder when missing.
// 1 when the whole file was written (or saveConfig is 0), 0 when it could not be.
int writeConfig(const char* configPath, const PlayerSettings& settings, const char* currentPath);

}  // namespace korvel

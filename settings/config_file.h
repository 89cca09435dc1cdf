// The configuration file ".korvel": PlayerSettings kept from one run to the next.
//
// Read once at start over the defaults (before the command line), written once at the
// end from PlayerSettings and currentPath. The file is code page 932 text with CR LF line
// ends; its keys and values are ASCII, and FILE_PATH holds the path in the system's
// stored form (settings/cp932.h): its own UTF-8 bytes on POSIX systems, so that any path
// the system can name comes back unchanged, and code page 932 on Windows.
//
// Where it lives: beside the program when the program's directory already holds a
// ".korvel" or may be written; otherwise $XDG_CONFIG_HOME/korvel/.korvel (by default
// ~/.config/korvel/.korvel; on Windows %APPDATA%\\korvel\\.korvel), whose folder is made
// when the file is written.
#pragma once

#include <string>

#include "settings/player_settings.h"

namespace korvel {

constexpr char kConfigFileName[] = ".korvel";
constexpr int kConfigLineBytes = 256;  // a line is read in pieces of 255 characters

// Copies path into out (outSize bytes) and cuts it after its last folder separator ('/',
// and on Windows '\\' as well), keeping it; out becomes empty when path has none. Paths
// are UTF-8 inside the program, where neither byte occurs inside a multibyte character,
// so the cut never splits one.
void directoryOf(const char* path, char* out, int outSize = kPathBytes);

// The configuration path for a program at programPath (may be empty when unknown):
// beside it when its folder holds a ".korvel" or can be written, else in userFolder (which
// ends in a separator; empty when there is none). Empty when no place is found or the
// path does not fit kPathBytes.
std::string chooseConfigPathIn(const char* programPath, const std::string& userFolder);
// The same with the POSIX user folder of XDG_CONFIG_HOME and HOME (either may be null).
std::string chooseConfigPath(const char* programPath, const char* xdgConfigHome,
                             const char* home);

// Fills configPath (kPathBytes) for this program: chooseConfigPathIn over the program's
// own file and the system's user folder (platform/program.h).
void buildConfigPath(char* configPath);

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

// What the operating system tells a program about itself: its arguments, its own file,
// and the folder rules of its paths.
#pragma once

#include <string>
#include <vector>

namespace korvel {

// The arguments after the program's name, as UTF-8 (on Windows from the wide command
// line, so that any file name arrives whole; elsewhere argv as given).
std::vector<std::string> programArguments(int argc, char** argv);

// The program's own file as a UTF-8 path; empty when it cannot be found.
std::string programFilePath();

// Standard input and output carry bytes unchanged (no CR LF translation on Windows).
void useBinaryStandardStreams();

// The characters that separate folders in a path: "/" on POSIX systems, "\\" and "/" on
// Windows.
const char* folderSeparators();

// true when path names an existing file or folder.
bool pathExists(const char* path);

// true when a file can be made in folder (which ends in a separator): tried by making and
// removing one, since permissions alone do not tell on every system.
bool folderWritable(const char* folder);

// The POSIX folder for a program's own settings: $XDG_CONFIG_HOME/korvel/ when that is
// an absolute path, else $HOME/.config/korvel/ when HOME is one, else empty.
std::string xdgConfigFolder(const char* xdgConfigHome, const char* home);

// The folder for the program's settings when its own folder cannot be written, ending in
// a separator: xdgConfigFolder of the environment on POSIX systems, %APPDATA%\\korvel\\ (the
// user's roaming application data) on Windows; empty when none is known.
std::string userConfigFolder();

// true when the file at path exists and may be written.
bool pathWritable(const char* path);

// true where a program keeps its settings beside itself whenever its folder can be
// written (Windows); false where only a file already there is used (POSIX systems, where
// installed programs live in folders of the system).
bool settingsBesideProgram();

// Puts the file from in place of to, replacing a file already there, in one step where
// the system allows it. 0, or the system's error number (errno values).
int replaceFile(const char* from, const char* to);

// Makes the folders of path up to its last separator; true when they exist afterwards.
bool makeParentFolders(const std::string& path);

}  // namespace korvel

#pragma once

#include <string>
#include <vector>

namespace SYS
{
// The one resolver every disk access goes through: data authored on Windows may
// use "\" and any letter case. Each element that does not exist as written takes
// the name of an entry of its folder that differs only in case; elements that
// match nothing are kept as written, so a new file is created under its given name.
std::string ResolvePath(const std::string& path);

// For paths that come from scripts and data files: resolved inside the data folder
// (the current directory) or the home folder. A drive path such as "C:/x" maps into
// the home folder; absolute paths elsewhere and ".." that leave those folders are
// refused with a report. The file it names, every symbolic link followed, must lie
// inside those folders too: a link leading out, or a dangling one that a write
// would follow, is refused the same way; links that stay inside keep working.
// Reads and writes both take their path from here. True with the resolved path
// in result.
bool ResolveDataPath(const std::string& path, std::string& result);
// For files scripts write: resolved as ResolveDataPath does, and inside the home
// folder only; anything else is refused with a report.
bool ResolveHomePath(const std::string& path, std::string& result);

// For names a data file gives relative to its own folder: relative (or empty), and no ".."
// leads out of that folder; "\" separates like "/".
bool StaysInsideFolder(const std::string& path);

// $XDG_DATA_HOME/Zeph, else ~/.local/share/Zeph, created when missing, "/"
// separators; "C:" when no such folder can be had.
std::string GetUserDataFolder();

// Paths of the files (not folders) of a directory whose names match the regular
// expression as a whole, in listing order; empty when the directory is missing.
void ListFiles(std::vector<std::string>& out, const std::string& directory, const std::string& expression,
               bool ignoreCase = false);
} // namespace SYS

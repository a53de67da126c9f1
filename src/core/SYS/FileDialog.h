#pragma once

#include <boost/filesystem/path.hpp>
#include <string>
#include <vector>

class SYS_Window;

namespace SYS
{
struct FileFilterGroup
{
    std::string description;
    std::vector<std::string> patterns;

    bool operator==(const FileFilterGroup& other) const
    {
        return description == other.description && patterns == other.patterns;
    }
};

enum FileDialogMode : int
{
    kOpenFileDialog = 0,
    kSaveFileDialog = 1,
};

// "description=pattern|description=pattern": pieces split at their last "=",
// a piece without one is its own description and pattern, equal descriptions
// gather their patterns in one group. No piece at all gives "*.*" for "*.*".
std::vector<FileFilterGroup> ParseFileFilter(const std::string& filter);

// Asks the desktop's file dialog (zenity or kdialog) for a file to open (mode
// 0) or save (mode 1), starting from path. True with path replaced by the
// choice; false, path unchanged, when cancelled, when no dialog program is
// installed, or for any other mode.
bool ShowFileDialog(const std::string& filter, SYS_Window* window, const std::string& defaultExtension,
                    boost::filesystem::path& path, int mode);
} // namespace SYS

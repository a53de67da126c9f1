#pragma once

#include <string>

// Paths as resource files and scripts write them: "/" or "\" separated, relative to a folder.
namespace GUI
{
// The last element without its last extension ("fonts/big.png" gives "big").
std::string FileStem(const std::string& path);
// The folder of the last element, "." when the path has none.
std::string ParentFolder(const std::string& path);
// relative below folder, "." and ".." elements folded, "/" separated.
std::string JoinPath(const std::string& folder, const std::string& relative);
} // namespace GUI

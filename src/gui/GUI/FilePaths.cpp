/*
 * Path helpers that first turn every backslash into a slash, then split by string search or join
 * with Boost's lexical normalisation, which never touches the disk.
 */
#include "gui/GUI/FilePaths.h"

#include <algorithm>
#include <boost/filesystem/path.hpp>

namespace GUI
{
namespace
{
std::string Slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
} // namespace

std::string FileStem(const std::string& path)
{
    const std::string slashed = Slashed(path);
    const size_t slash = slashed.rfind('/');
    const std::string leaf = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
    // Without a dot, rfind gives npos and the whole leaf stays; "a.tar.gz" gives "a.tar".
    return leaf.substr(0, leaf.rfind('.'));
}

std::string ParentFolder(const std::string& path)
{
    const std::string slashed = Slashed(path);
    const size_t slash = slashed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A path whose only slash is the first keeps the root: "/x" gives "/".
    return slash == 0 ? "/" : slashed.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& relative)
{
    const boost::filesystem::path joined = boost::filesystem::path(Slashed(folder)) / Slashed(relative);
    // lexically_normal folds "." and ".." elements; JoinPath(".", "a.fnt") comes out as "a.fnt".
    std::string normal = joined.lexically_normal().generic_string();
    // Paths below the current folder are written without "./".
    while (normal.compare(0, 2, "./") == 0)
        normal.erase(0, 2);
    return normal;
}
} // namespace GUI

/*
 * Cleans up and takes apart sound file paths written with either kind of slash. NormalizeSoundPath
 * turns backslashes into slashes and lets Boost.Filesystem resolve "." and ".." lexically.
 * IsNativeSoundPath runs Boost's native name test on each named element. The name helpers look
 * only at what follows the last separator of either kind, and nothing here touches the disk.
 */
#include "sound/SoundPaths.h"

#include <algorithm>
#include <boost/filesystem/path.hpp>
#include <vector>

namespace SND
{
namespace
{
// Either separator splits and empty elements stay, so "a//b/" gives "a", "", "b", "" and an empty
// path gives one empty element.
std::vector<std::string> SplitElements(const std::string& path)
{
    std::vector<std::string> elements;
    std::string element;
    for (const char c : path)
    {
        if (c == '/' || c == '\\')
        {
            elements.push_back(element);
            element.clear();
        }
        else
            element += c;
    }
    elements.push_back(element);
    return elements;
}

std::string LastElement(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string NormalizeSoundPath(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string normal = boost::filesystem::path(slashed).lexically_normal().generic_string();
    // A trailing separator comes back as "/.", which names the same folder.
    if (normal.size() > 2 && normal.compare(normal.size() - 2, 2, "/.") == 0)
        normal.resize(normal.size() - 2);
    // For example "a\\..\\b" becomes "b", while "a/.." normalizes to "." and comes back empty.
    return normal == "." ? std::string() : normal;
}

bool IsNativeSoundPath(const std::string& path)
{
    // Empty elements from doubled, leading or trailing separators are skipped, so only named
    // elements are tested.
    for (const std::string& element : SplitElements(path))
        if (!element.empty() && !boost::filesystem::native(element))
            return false;
    return true;
}

std::string GetBaseName(const std::string& path)
{
    const std::string last = LastElement(path);
    // Without a dot, rfind gives npos and the whole element is kept: "sfx/x.tar.ogg" gives "x.tar"
    // and "a/b" gives "b".
    return last.substr(0, last.rfind('.'));
}

std::string GetExtension(const std::string& path)
{
    const std::string last = LastElement(path);
    const size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot);
}

std::string JoinSoundPath(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a + b;
    return a.back() == '/' ? a + b : a + "/" + b;
}
} // namespace SND

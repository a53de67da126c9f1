/*
 * Maps paths from data and scripts onto the local disk and keeps them inside permitted folders.
 * ResolvePath turns backslashes into slashes and repairs letter case one element at a time.
 * ResolveDataPath first normalizes a path lexically and checks it against the current directory
 * and the user data folder. It then resolves the path and checks the real file location again,
 * with symbolic links followed. ResolveHomePath adds a check against the user data folder alone.
 * GetUserDataFolder creates that folder on demand and returns "C:" to mean there is none, which
 * callers test for.
 */
#include "core/SYS/Paths.h"

#include "core/SYS/Report.h"

#include <algorithm>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem.hpp>
#include <boost/regex.hpp>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SYS
{
namespace
{
bool PathExists(const std::string& path)
{
    struct stat status;
    // lstat does not follow links, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

// The entry of the folder whose name equals name without regard to case; the
// smallest when several do, so that the choice does not depend on listing order.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name)
{
    // An empty folder means the current directory. A folder that cannot be opened gives an empty
    // result, as does finding no match.
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(directory))
    {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (found.empty() || found.compare(entry->d_name) > 0))
            found = entry->d_name;
    }
    ::closedir(directory);
    return found;
}

bool IsDrivePath(const std::string& path)
{
    // Accepts "C:" alone, or a letter, a colon and a slash; "C:x" is not a drive path.
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])) &&
           (path.size() == 2 || path[2] == '/');
}

// Lexical form without "." and with ".." applied; false when ".." climbs above the start.
bool Normalize(const std::string& path, std::string& result)
{
    std::vector<std::string> elements;
    boost::split(elements, path, [](char c) { return c == '/'; });
    std::vector<std::string> parts;
    for (const std::string& part : elements)
    {
        // "a/./b/../c" gives "a/c", and "../x" fails. Empty elements are dropped, so a leading "/"
        // is lost and callers put it back.
        if (part == "..")
        {
            if (parts.empty())
                return false;
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
    }
    result = boost::join(parts, "/");
    return true;
}

bool IsInside(const std::string& path, const std::string& folder)
{
    // The prefix must end at a separator: "/home/ab" is not inside "/home/a", while the root
    // folder contains every absolute path.
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

// The file the path names, following every symbolic link, lies inside one of
// the folders (themselves taken canonically). A dangling link is refused:
// writing through it would create its target wherever it points.
bool NamesFileInside(const std::string& path, const std::vector<std::string>& folders)
{
    namespace bfs = boost::filesystem;
    boost::system::error_code error;
    const bfs::path absolute = bfs::absolute(path);
    if (bfs::is_symlink(bfs::symlink_status(absolute, error)) && !bfs::exists(absolute, error))
        return false;
    // weakly_canonical resolves links in the part of the path that exists and appends the rest
    // lexically, so a file not yet created is still checked.
    const std::string real = bfs::weakly_canonical(absolute, error).generic_string();
    if (error)
        return false;
    for (const std::string& folder : folders)
    {
        // A folder that cannot be made canonical, such as a missing one, is skipped rather than
        // matched.
        const bfs::path root = bfs::canonical(folder, error);
        if (!error && IsInside(real, root.generic_string()))
            return true;
    }
    return false;
}

std::string HomeDirectory()
{
    // HOME is used when set and non-empty; otherwise the password database entry of the real user
    // is used.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    return std::string();
}
} // namespace

std::string ResolvePath(const std::string& path)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // A path that exists as written needs no case repair.
    if (native.empty() || PathExists(native))
        return native;

    std::string resolved;
    size_t start = 0;
    if (native[0] == '/')
    {
        resolved = "/";
        start = 1;
    }
    // The <= lets a trailing slash produce a final empty element, which is copied as it is.
    while (start <= native.size())
    {
        size_t end = native.find('/', start);
        if (end == std::string::npos)
            end = native.size();
        const std::string part = native.substr(start, end - start);
        // With "data/maps/level1.map" on disk, "Data/Maps/Level1.MAP" is repaired one element at a
        // time. Each lookup happens inside the folder already resolved.
        if (!part.empty() && part != "." && part != ".." && !PathExists(resolved + part))
        {
            const std::string match = FindEntryIgnoringCase(resolved, part);
            // From the first element with no match onward, the rest of the path is appended as
            // written.
            if (match.empty())
                return resolved + native.substr(start);
            resolved += match;
        }
        else
            resolved += part;
        if (end < native.size())
            resolved += '/';
        start = end + 1;
    }
    return resolved;
}

bool StaysInsideFolder(const std::string& path)
{
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (path.empty() || path[0] == '/' || path[0] == '\\' || drive)
        return path.empty();
    int depth = 0;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const std::string element = path.substr(start, end - start);
        if (element == "..")
            --depth;
        else if (!element.empty() && element != ".")
            ++depth;
        // depth counts folders entered: "a/../b" never drops below zero and passes, while
        // "a/../../b" falls to -1 and fails.
        if (depth < 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool ResolveDataPath(const std::string& path, std::string& result)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');

    std::string home = GetUserDataFolder();
    // "C:" means there is no user data folder, so home is treated as absent.
    if (home == "C:")
        home.clear();
    std::string normalized;
    bool accepted = false;
    if (IsDrivePath(native))
    {
        // Drive paths map under home: "C:/saves/a.txt" becomes home + "/saves/a.txt", and "C:"
        // alone becomes home itself. Without a home they are refused.
        accepted = !home.empty() && Normalize(native.substr(2), normalized);
        if (accepted)
            normalized = normalized.empty() ? home : home + "/" + normalized;
    }
    else if (!native.empty() && native[0] == '/')
    {
        char* current = ::getcwd(nullptr, 0);
        const std::string data = current ? current : "";
        std::free(current);
        accepted = Normalize(native, normalized);
        normalized = "/" + normalized;
        // ".." has already been applied, so "/data/../etc" is judged as "/etc" against the current
        // directory and home.
        accepted = accepted && (IsInside(normalized, data) || IsInside(normalized, home));
    }
    else
        accepted = Normalize(native, normalized);

    // Checked again on the resolved path: a symbolic link inside may lead out.
    const std::string resolved = accepted ? ResolvePath(normalized.empty() ? "." : normalized) : std::string();
    // The check runs on the resolved path, so a link inside the folders that leads out is refused
    // here.
    if (!accepted || !NamesFileInside(resolved, {".", home}))
    {
        Report(Error, 0, "SYS: path '%s' leaves the data and home folders", path.c_str());
        return false;
    }
    result = resolved;
    return true;
}

bool ResolveHomePath(const std::string& path, std::string& result)
{
    std::string resolved;
    if (!ResolveDataPath(path, resolved))
        return false;
    const std::string home = GetUserDataFolder();
    // Narrows the result to home alone, so a path accepted only because it lies in the current
    // directory fails here.
    if (home == "C:" || !NamesFileInside(resolved, {home}))
        return Fail(Error, 0, "SYS: path '%s' is not inside the home folder", path.c_str());
    result = resolved;
    return true;
}

std::string GetUserDataFolder()
{
    std::string base;
    // XDG_DATA_HOME counts only when it is an absolute path.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (const std::string home = HomeDirectory(); !home.empty())
        base = home + "/.local/share";
    else
        return "C:";

    const boost::filesystem::path folder = boost::filesystem::path(base) / "Zeph";
    boost::system::error_code error;
    // Creation errors are ignored; whether the folder exists afterwards decides the result.
    boost::filesystem::create_directories(folder, error);
    if (boost::filesystem::is_directory(folder, error))
        return folder.generic_string();
    return "C:";
}

void ListFiles(std::vector<std::string>& out, const std::string& directory, const std::string& expression,
               bool ignoreCase)
{
    out.clear();
    const boost::filesystem::path folder(ResolvePath(directory));
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(folder, error))
        return;
    boost::regex pattern;
    try
    {
        // An invalid expression is reported and leaves out empty.
        pattern.assign(expression, ignoreCase ? boost::regex::icase : boost::regex::normal);
    }
    catch (const boost::regex_error&)
    {
        Report(Error, 0, "SYS: bad file name expression '%s'", expression.c_str());
        return;
    }
    out.reserve(32);
    for (boost::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        if (boost::filesystem::is_directory(entry->path(), error))
            continue;
        // regex_match requires the whole file name to match, not just part of it.
        if (boost::regex_match(entry->path().filename().string(), pattern))
            out.push_back(entry->path().generic_string());
    }
}
} // namespace SYS

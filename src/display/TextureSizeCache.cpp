/*
 * Checks image sizes against per-folder limits listed in a "_texture_sizes.txt" beside the images.
 * LookUpTextureSizeLimit splits the path, then reads and parses the folder's file once through
 * ParseTextureSizes. The resulting table stays in a process-wide cache until ClearTextureSizeCache
 * empties it, and CheckTextureSize turns a size over the limit into a message.
 */
#include "display/TextureSizeCache.h"

#include "core/SYS/File.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace DPY
{
namespace
{
using SizeTable = std::map<std::string, TextureSizeLimit>;

// Directory to the maxima of its files; a directory is read once per run.
std::map<std::string, SizeTable>& Cache()
{
    static std::map<std::string, SizeTable> cache;
    return cache;
}

// An unsigned decimal up to 65535, as a whole word.
bool ReadMaximum(const std::string& word, uint16_t& value)
{
    // Five digits at most keep stoul in range; "70000" passes this test and is refused below,
    // while signs are refused here.
    if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long number = std::stoul(word);
    if (number > 0xFFFF)
        return false;
    value = static_cast<uint16_t>(number);
    return true;
}

std::string ReadWholeFile(const std::string& path)
{
    if (!SYS::CurrentFileSystem || !SYS::FileExists(path))
        return {};
    const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(*SYS::CurrentFileSystem, path, SYS_File::kRead));
    if (!file)
        return {};
    std::string text(file->GetSize(), '\0');
    // A short read yields empty text, which parses to no limits, the same as a missing file.
    if (!text.empty() && file->Read(text.data(), static_cast<uint32_t>(text.size())) != text.size())
        return {};
    return text;
}

void SplitPath(const std::string& path, std::string& directory, std::string& leaf)
{
    const size_t slash = path.find_last_of("/\\");
    // "tex/wall.dds" gives "tex" and "wall.dds"; a bare leaf gives an empty folder, whose sizes
    // file is looked up with no prefix.
    directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::map<std::string, TextureSizeLimit> ParseTextureSizes(const std::string& text)
{
    SizeTable table;
    std::istringstream words(text);
    std::string name, width, height;
    while (words >> name)
    {
        TextureSizeLimit& limit = table[name];
        // The entry is zeroed before its numbers are read, so "a.dds 512 256 b.dds x 4" gives
        // a.dds 512x256 and b.dds 0x0, then stops; a repeated name keeps its last values.
        limit = TextureSizeLimit{0, 0};
        uint16_t maxWidth = 0, maxHeight = 0;
        if (!(words >> width) || !ReadMaximum(width, maxWidth) || !(words >> height) ||
            !ReadMaximum(height, maxHeight))
            break;
        limit = TextureSizeLimit{maxWidth, maxHeight};
    }
    return table;
}

TextureSizeLimit LookUpTextureSizeLimit(const std::string& path)
{
    std::string directory, leaf;
    SplitPath(path, directory, leaf);
    auto found = Cache().find(directory);
    if (found == Cache().end())
    {
        const std::string sizesFile = (directory.empty() ? std::string() : directory + "/") + "_texture_sizes.txt";
        // A folder with no readable sizes file is cached with an empty table as well, so it is not
        // read again.
        found = Cache().emplace(directory, ParseTextureSizes(ReadWholeFile(sizesFile))).first;
    }
    const auto limit = found->second.find(leaf);
    return limit == found->second.end() ? TextureSizeLimit{} : limit->second;
}

std::string CheckTextureSize(const std::string& path, uint32_t width, uint32_t height)
{
    const TextureSizeLimit limit = LookUpTextureSizeLimit(path);
    // Both sides must fit, so a 0x0 entry reports any image with a nonzero side.
    if (width <= limit.width && height <= limit.height)
        return {};
    char text[128];
    std::snprintf(text, sizeof text, "Texture too big: %d, %d (max: %d, %d).", static_cast<int>(width),
                  static_cast<int>(height), limit.width, limit.height);
    return text;
}

void ClearTextureSizeCache()
{
    Cache().clear();
}
} // namespace DPY

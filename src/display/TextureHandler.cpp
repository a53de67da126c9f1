/*
 * Finds texture files in an ordered list of folders and turns them into cached textures. The
 * resource manager's Create passes a non-empty name to CreateTexture, which asks LoadImageByName
 * to walk the folders through FindInDirectory, then builds a cube or 2D texture from the first
 * image that loads. Folders enter through AddDirectory, which normalizes and checks them. The
 * constructor picks the size reduction from the device's free texture memory, and
 * ScopedTextureFilter swaps the default filter for a scope.
 */
#include "display/TextureHandler.h"

#include "core/SYS/File.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Image.h"

#include <algorithm>
#include <boost/filesystem.hpp>

namespace DPY
{
namespace
{
const char* const kImageExtensions[] = {".dds", ".png", ".jpg", ".jpeg", ".tga", ".tif"};

constexpr uint32_t kFullSizeTextureMemory = 0xC000000;
constexpr uint32_t kMaxReduction = 6;

std::string Join(const std::string& directory, const std::string& name)
{
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The first existing candidate of the name in one folder, resolved; empty when none.
std::string FindInDirectory(const std::string& directory, const std::string& name)
{
    std::string stem;
    // The bare name is resolved first; if that fails, no extension is tried either.
    if (!SYS::ResolveDataPath(Join(directory, name), stem))
        return {};
    if (TextureHandler::HasImageExtension(name))
        return SYS::FileExists(stem) ? stem : std::string();
    // Extensions are tried in table order, so with both wall.dds and wall.png present, "wall"
    // finds wall.dds.
    for (const char* extension : kImageExtensions)
    {
        std::string candidate;
        if (SYS::ResolveDataPath(Join(directory, name + extension), candidate) && SYS::FileExists(candidate))
            return candidate;
    }
    return {};
}
} // namespace

uint32_t ReductionForTextureMemory(uint32_t bytes)
{
    uint32_t count = 0;
    // The limit is halved while the memory stays below it: 64 MiB is under 192 and 96 but not
    // under 48, giving 2, a reduction by 4.
    for (uint32_t limit = kFullSizeTextureMemory; count < kMaxReduction && bytes < limit; limit /= 2)
        ++count;
    return count;
}

TextureHandler::TextureHandler()
{
    const DPY_Api* api = DPY_Api::InstancePointer();
    // Without an API or device the memory counts as 0, which is below every limit and gives the
    // full 6 halvings.
    textureMemory_ = api && api->Device() ? api->Device()->GetAvailableTextureMem() : 0;
    reductionCount = ReductionForTextureMemory(textureMemory_);
    if (reductionCount > 0)
        SYS::Report(SYS::Warning, 501, "Textures will be reduced by a factor %d when possible", 1 << reductionCount);
}

TextureHandler::~TextureHandler()
{
    directories_.clear();
    Clear();
}

AbstractTexture* TextureHandler::Create(const std::string& name)
{
    // An empty name gives null without searching any folder.
    return name.empty() ? nullptr : CreateTexture(name);
}

AbstractTexture* TextureHandler::CreateTexture(const std::string& name)
{
    Image image;
    std::string path;
    if (!LoadImageByName(name, image, path))
        return nullptr;
    TextureDX9_ABC* texture = image.cube ? static_cast<TextureDX9_ABC*>(new TextureDX9CubeMap)
                                         : static_cast<TextureDX9_ABC*>(new TextureDX9);
    // The requested name, not the path found, becomes the texture's name, so later lookups by name
    // search the same way.
    texture->SetName(name);
    if (texture->CreateFromLoadedImage(image, path))
        return texture;
    // When CreateFromLoadedImage fails the object is deleted here, so callers see either null or a
    // texture it succeeded on.
    delete texture;
    return nullptr;
}

bool TextureHandler::LoadImageByName(const std::string& name, Image& image, std::string& path) const
{
    for (const std::string& directory : directories_)
    {
        const std::string candidate = FindInDirectory(directory, name);
        if (!candidate.empty() && image.LoadFromFile(candidate))
        {
            path = candidate;
            return true;
        }
    }
    return false;
}

void TextureHandler::AddDirectory(const std::string& path)
{
    const std::string normalized = NormalizePath(path);
    if (CheckDirectory(normalized))
        directories_.push_back(normalized);
}

void TextureHandler::RemoveDirectory(const std::string& path)
{
    if (!CheckDirectory(path))
        return;
    // The match is exact and removes only the first copy of a folder added twice; a backslash path
    // matches only through RemoveDirectoryNormalized.
    const auto found = std::find(directories_.begin(), directories_.end(), path);
    if (found != directories_.end())
        directories_.erase(found);
}

void TextureHandler::RemoveDirectoryNormalized(const std::string& path)
{
    RemoveDirectory(NormalizePath(path));
}

bool TextureHandler::CheckDirectory(const std::string& path) const
{
    if (path.empty())
        return false;
    try
    {
        // Filesystem errors from exists or is_directory reach the catch below and are reported
        // instead of propagating.
        const boost::filesystem::path resolved(SYS::ResolvePath(path));
        if (!boost::filesystem::exists(resolved))
            return SYS::Fail(SYS::Warning, 404, "Directory %s does not exist", path.c_str());
        if (!boost::filesystem::is_directory(resolved))
            return SYS::Fail(SYS::Warning, 404, "Directory %s is a filename, update your code !", path.c_str());
        return true;
    }
    catch (const boost::filesystem::filesystem_error& error)
    {
        return SYS::Fail(SYS::Warning, 404, "Exception caught while checking for directory %s: %s", path.c_str(),
                         error.what());
    }
}

bool TextureHandler::HasImageExtension(const std::string& name)
{
    const size_t leaf = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder, so "maps.v2/wall" has no extension.
    if (dot == std::string::npos || (leaf != std::string::npos && dot < leaf))
        return false;
    const std::string extension = name.substr(dot);
    // Case matters: "wall.PNG" is not recognized, so FindInDirectory tries "wall.PNG.dds" and the
    // others instead.
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                       [&extension](const char* known) { return extension == known; });
}

std::string TextureHandler::NormalizePath(const std::string& path)
{
    std::string normalized = path;
    std::replace(normalized.begin(), normalized.end(), '\\', '/');
    return normalized;
}

ScopedTextureFilter::ScopedTextureFilter(TextureFilter filter)
    : handler_(TextureHandler::Instance()), saved_(handler_.defaultFilter)
{
    handler_.defaultFilter = filter;
}

ScopedTextureFilter::~ScopedTextureFilter()
{
    // The saved filter is written back before Release gives up the handler reference taken through
    // Instance.
    handler_.defaultFilter = saved_;
    TextureHandler::Release();
}
} // namespace DPY

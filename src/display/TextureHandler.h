#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"
#include "display/Texture.h"

#include <string>
#include <vector>

namespace DPY
{
class Image;

// Halvings that fit the device's texture memory: none from 192 MiB, one more for each
// halving of that limit, at most 6.
uint32_t ReductionForTextureMemory(uint32_t bytes);

// The one cache of textures by name (case-insensitive, not keeping them alive), the
// texture folders, the defaults new textures take, and the size reduction.
class TextureHandler : public SYS::ResourceManager<AbstractTexture, std::string, SYS::CaseInsensitiveLess>,
                       public SYS::Singleton<TextureHandler>
{
public:
    TextureHandler();
    ~TextureHandler() override;

    // The texture of the first folder holding a loadable file of the name: a cube
    // texture for a cube map, a 2D texture otherwise; null when none loads.
    AbstractTexture* CreateTexture(const std::string& name);
    // Searches the folders in order: the name itself when it has a known extension, else the
    // name with each known extension, the first that exists; a file that does not load sends
    // the search on to the next folder. Names leaving the data and home folders find nothing.
    bool LoadImageByName(const std::string& name, Image& image, std::string& path) const;

    void AddDirectory(const std::string& path);
    void RemoveDirectory(const std::string& path);
    void RemoveDirectoryNormalized(const std::string& path);
    // True for an existing folder; reports a missing path or a file.
    bool CheckDirectory(const std::string& path) const;
    // The last element's extension, dot included, is one of the known ones (exact case).
    static bool HasImageExtension(const std::string& name);
    // "\" read as "/".
    static std::string NormalizePath(const std::string& path);

    const std::vector<std::string>& Directories() const { return directories_; }
    uint32_t TextureMemory() const { return textureMemory_; }

    uint32_t reductionCount = 0;
    TextureFilter defaultFilter = kFilterBilinear;
    uint32_t defaultWrap = 1;
    // Set by the interface around the loading of its own textures.
    bool interfaceTextures = false;

protected:
    AbstractTexture* Create(const std::string& name) override;

private:
    uint32_t textureMemory_ = 0;
    std::vector<std::string> directories_;
};

// Saves the handler's default filter, sets another for a scope and writes the saved one
// back; holds a reference of the handler meanwhile.
class ScopedTextureFilter
{
public:
    explicit ScopedTextureFilter(TextureFilter filter);
    ~ScopedTextureFilter();
    ScopedTextureFilter(const ScopedTextureFilter&) = delete;
    ScopedTextureFilter& operator=(const ScopedTextureFilter&) = delete;

private:
    TextureHandler& handler_;
    TextureFilter saved_;
};
} // namespace DPY

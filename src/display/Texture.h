#pragma once

#include "display/PixelFormat.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <memory>
#include <string>

class DPY_Surface;
class DPY_SurfaceApi;

namespace GPU
{
class Texture;
}

namespace DPY
{
class Image;

// Sampler settings as one word: bits 0-1 minification (point, linear, anisotropic),
// bit 4 linear magnification, bits 8-9 mip filter (none, nearest, linear).
using TextureFilter = uint32_t;
enum : TextureFilter
{
    kFilterPoint = 0x000,
    kFilterMinLinear = 0x001,
    kFilterMinAniso = 0x002,
    kFilterMagLinear = 0x010,
    kFilterMipNearest = 0x100,
    kFilterMipLinear = 0x200,
    kFilterBilinear = 0x011,
    kFilterMipmapping = 0x111,
    kFilterTrilinear = 0x211,
    kFilterAnisotropic = 0x212,
    kFilterMinMask = 0x003,
    kFilterMipMask = 0x300,
};

// "point", or the parts that apply joined by "|": 0x211 gives "minLinear|magLinear|mipLinear".
std::string FilterFlagsToString(TextureFilter flags);
// The OR of every "|"-separated part found in the name table (exact case); others add nothing.
TextureFilter StringToFilterFlags(const std::string& text);

// A named, shareable image on the device that a sampler stage reads. The rest of the
// system holds textures through this interface; the texture handler makes them by name.
class AbstractTexture
{
public:
    // Wrap and filter start as the texture handler's defaults.
    AbstractTexture();
    AbstractTexture(const AbstractTexture&) = delete;
    AbstractTexture& operator=(const AbstractTexture&) = delete;

    virtual void Bind(uint32_t stage) = 0;
    virtual bool IsLoaded() const = 0;
    // Forgets storage taken from a surface without deleting it.
    virtual void DetachSurface() = 0;
    virtual bool AttachSurface(DPY_Surface& surface) = 0;
    // Searches the handler's directories; fileName receives the file found.
    virtual bool LoadByName(const std::string& name, std::string& fileName) = 0;
    virtual bool LoadFromFile(const std::string& fileName) = 0;
    // A one-level texture from a power-of-two image in memory.
    virtual bool CreateFromImage(const Image& image, uint32_t wrap, TextureFilter filter) = 0;
    virtual void UpdateFromImage(const Image& image) = 0;
    virtual void SetWrap(uint32_t mode) = 0;
    virtual void SetFilter(TextureFilter flags) = 0;
    virtual ~AbstractTexture();

    // Loads by name; reports "Unable to load texture" when nothing loads.
    bool Load(const std::string& name);
    // By name again, else from the file last loaded, then the remembered wrap and filter.
    bool Reload();
    // Interface images: named "(gui)", wrapped, bilinear.
    bool CreateFromGuiImage(const Image& image);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    const std::string& Name() const { return name_; }
    const std::string& FileName() const { return fileName_; }
    void SetName(const std::string& name) { name_ = name; }
    // What Reload applies again; SetWrap and SetFilter do not change them.
    uint32_t RememberedWrap() const { return wrap_; }
    TextureFilter RememberedFilter() const { return filter_; }
    void RememberWrap(uint32_t wrap) { wrap_ = wrap; }
    void RememberFilter(TextureFilter filter) { filter_ = filter; }

protected:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PixelFormat format_ = kFormat888;
    std::string name_;
    std::string fileName_;
    uint32_t wrap_;
    TextureFilter filter_;
};

// The loading path shared by 2D and cube textures: files by name or path, the size
// rules, and the sampler states. Reclaimed by the collector once nothing holds it.
class TextureDX9_ABC : public AbstractTexture, public gc_cleanup
{
public:
    bool LoadByName(const std::string& name, std::string& fileName) override;
    bool LoadFromFile(const std::string& fileName) override;
    void SetFilter(TextureFilter flags) override;
    virtual bool CreateFromLoadedImage(const Image& image, const std::string& path) = 0;

    uint32_t CreationFlags() const { return creationFlags_; }
    uint32_t MinFilter() const { return minFilter_; }
    uint32_t MagFilter() const { return magFilter_; }
    uint32_t MipFilter() const { return mipFilter_; }
    uint32_t AddressMode() const { return addressMode_; }
    uint32_t MaxAnisotropy() const { return maxAnisotropy_; }

protected:
    // Sets the texture and its sampler states on the stage.
    void BindStorage(uint32_t stage, GPU::Texture* texture) const;
    // The sizes the rules give an image: the next power of two (within the device's
    // maximum), then the reduction unless the name holds "_HI_".
    struct SizePlan
    {
        uint32_t powerWidth = 0, powerHeight = 0;
        uint32_t width = 0, height = 0;
        bool powerOfTwo = false;
        bool reduce = false;
    };
    // Also sets the creation flags' quality bit.
    SizePlan PlanSize(uint32_t imageWidth, uint32_t imageHeight);
    // The image itself, or a resized copy kept in resized; a failed resize is reported and skipped.
    const Image& SizeImage(const Image& image, const SizePlan& plan, std::unique_ptr<Image>& resized);
    // Flags for the storage: high precision, interface textures, the image's own mips.
    uint32_t StorageFlags(const Image& image) const;

    uint32_t creationFlags_ = 0;
    uint32_t minFilter_ = 2;
    uint32_t magFilter_ = 2;
    uint32_t mipFilter_ = 1;
    uint32_t addressMode_ = 1;
    uint32_t maxAnisotropy_ = 1;
};

// A 2D texture; it can also sample a render surface's storage.
class TextureDX9 : public TextureDX9_ABC
{
public:
    TextureDX9() = default;
    ~TextureDX9() override;

    void Bind(uint32_t stage) override;
    bool IsLoaded() const override { return storage_ != nullptr; }
    void DetachSurface() override;
    bool AttachSurface(DPY_Surface& surface) override;
    bool CreateFromImage(const Image& image, uint32_t wrap, TextureFilter filter) override;
    void UpdateFromImage(const Image& image) override;
    void SetWrap(uint32_t mode) override { addressMode_ = mode; }
    void SetFilter(TextureFilter flags) override;
    bool CreateFromLoadedImage(const Image& image, const std::string& path) override;

    DPY_SurfaceApi* Storage() const { return storage_; }

private:
    void DeleteOwnedStorage();
    // A new storage from the image; false (unloaded) when the device refuses it.
    bool CreateStorage(const Image& image, uint32_t flags);
    void TakeStorageDescription();

    DPY_SurfaceApi* storage_ = nullptr;
    // Storage taken from a surface belongs to the surface.
    bool ownsStorage_ = false;
};

// A cube texture, made only from cube-map files. DXT faces are decompressed to 8888;
// faces that need another size are made 8888 and resized face by face, square.
class TextureDX9CubeMap : public TextureDX9_ABC
{
public:
    TextureDX9CubeMap() = default;
    ~TextureDX9CubeMap() override;

    void Bind(uint32_t stage) override;
    bool IsLoaded() const override { return cube_ != nullptr; }
    void DetachSurface() override {}
    bool AttachSurface(DPY_Surface&) override { return false; }
    bool CreateFromImage(const Image&, uint32_t, TextureFilter) override { return false; }
    void UpdateFromImage(const Image&) override {}
    void SetWrap(uint32_t) override {}
    bool CreateFromLoadedImage(const Image& image, const std::string& path) override;

    GPU::Texture* CubeTexture() const { return cube_; }

private:
    std::unique_ptr<Image> ResizeCubeFaces(const Image& image, uint32_t levels, const SizePlan& plan);
    // keepArgb: block-compressed files, decompressed, stay A8R8G8B8.
    bool CreateCube(const Image& image, uint32_t flags, bool keepArgb);

    GPU::Texture* cube_ = nullptr;
};

// The texture's Bind, or without one: no texture on the stage and, below stage 8, the stage disabled.
void SetStageTexture(AbstractTexture* texture, uint32_t stage);
} // namespace DPY

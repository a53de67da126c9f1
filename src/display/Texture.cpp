/*
 * Builds Direct3D 9 textures from images, binds them with their sampler settings, and converts
 * filter flags to and from text. AbstractTexture keeps the name and file for Load and Reload,
 * which go through LoadByName or LoadFromFile to CreateFromLoadedImage. TextureDX9_ABC holds the
 * shared steps: PlanSize picks the size and resets creationFlags_, SizeImage resizes the image to
 * that plan, and StorageFlags derives creation flags from creationFlags_, so it must run after
 * PlanSize. TextureDX9 keeps a DPY_SurfaceApi that it owns or borrows from a DPY_Surface;
 * TextureDX9CubeMap owns a cube texture that it fills face by face.
 */
#include "display/Texture.h"

#include "core/SYS/ErrorBox.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/DxtDecoder.h"
#include "display/Image.h"
#include "display/Surface.h"
#include "display/SurfaceApi.h"
#include "display/TextureHandler.h"
#include "display/TextureSizeCache.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace DPY
{
namespace
{
struct FilterName
{
    const char* name;
    TextureFilter value;
};

// Also the lookup order of StringToFilterFlags.
const FilterName kFilterNames[] = {
    {"point", kFilterPoint},           {"minLinear", kFilterMinLinear},
    {"minAniso", kFilterMinAniso},     {"magLinear", kFilterMagLinear},
    {"mipNearest", kFilterMipNearest}, {"mipLinear", kFilterMipLinear},
    {"bilinear", kFilterBilinear},     {"mipmapping", kFilterMipmapping},
    {"trilinear", kFilterTrilinear},   {"anisotropic", kFilterAnisotropic},
};

// This is the only creation bit that PlanSize sets and StorageFlags keeps.
constexpr uint32_t kHighQualityFlag = kKeepHighPrecision;
// Added to storage flags when the handler's interfaceTextures is set, and always to the flags
// TextureDX9::SetFilter passes when it regenerates levels.
constexpr uint32_t kInterfaceTextureFlag = 4;

bool IsPowerOfTwo(uint32_t value)
{
    // Zero is excluded, so an empty side counts as not a power of two.
    return value != 0 && (value & (value - 1)) == 0;
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    // Doubles up from 1, so 300 gives 512 and 0 gives 1; values above 0x80000000 stop there.
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

uint32_t HalfRoundingUp(uint32_t value)
{
    // Never reaches 0 from a positive side: 1 stays 1 and 5 becomes 3.
    return (value + 1) / 2;
}

// Level 0 of a face: the image itself for face 0, else its chain position face * levels.
const Image& CubeFace(const Image& image, uint32_t face, uint32_t levels)
{
    // Entries run face by face, each face holding all its levels: with 3 levels, face 1 starts at
    // mips[2] and face 2 at mips[5].
    return face == 0 ? image : image.mips[face * levels - 1];
}

// Every chain entry of a block-compressed cube map as 8888, its texture's format anyway.
bool DecompressCubeChain(const Image& image, Image& decompressed)
{
    // Face 0 level 0 comes first, then each mips entry in turn; the first failing entry ends with
    // false and leaves the result partly filled.
    if (!DecompressDxt(image, decompressed))
        return false;
    decompressed.cube = true;
    decompressed.mips.resize(image.mips.size());
    for (size_t entry = 0; entry < image.mips.size(); ++entry)
        if (!DecompressDxt(image.mips[entry], decompressed.mips[entry]))
            return false;
    return true;
}
} // namespace

std::string FilterFlagsToString(TextureFilter flags)
{
    // An exact point value has its own name; any other value is spelled from its minification,
    // magnification and mip parts, and a value with none of them gives an empty string.
    if (flags == kFilterPoint)
        return "point";
    std::string text;
    // Joins parts with '|', so linear minification, magnification and mips give
    // minLinear|magLinear|mipLinear, which StringToFilterFlags reads back.
    const auto append = [&text](const char* part) { text += text.empty() ? part : std::string("|") + part; };
    if ((flags & kFilterMinMask) == kFilterMinLinear)
        append("minLinear");
    else if ((flags & kFilterMinMask) == kFilterMinAniso)
        append("minAniso");
    if (flags & kFilterMagLinear)
        append("magLinear");
    if ((flags & kFilterMipMask) == kFilterMipNearest)
        append("mipNearest");
    else if ((flags & kFilterMipMask) == kFilterMipLinear)
        append("mipLinear");
    return text;
}

TextureFilter StringToFilterFlags(const std::string& text)
{
    TextureFilter flags = 0;
    size_t start = 0;
    // The <= lets the part after a trailing '|' be checked, and an empty text yields one empty
    // part, which matches nothing and leaves 0.
    while (start <= text.size())
    {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        // Parts are compared exactly, with case and spaces counted; unknown parts are skipped and
        // known ones ORed, so bilinear|mipLinear gives kFilterBilinear | kFilterMipLinear.
        for (const FilterName& entry : kFilterNames)
            if (part == entry.name)
            {
                flags |= entry.value;
                break;
            }
        start = end + 1;
    }
    return flags;
}

AbstractTexture::AbstractTexture()
{
    const TextureHandler* handler = TextureHandler::InstancePointer();
    // Without a handler the defaults are wrap 1 and bilinear filtering.
    wrap_ = handler ? handler->defaultWrap : 1;
    filter_ = handler ? handler->defaultFilter : kFilterBilinear;
}

AbstractTexture::~AbstractTexture()
{
    SYS::Report(SYS::Message, 99, "Deleted DPY::Texture %s", name_.c_str());
}

bool AbstractTexture::Load(const std::string& name)
{
    // fileName_ is cleared so that LoadByName fills it afresh; a failure is reported through
    // SYS::Fail, whose result is returned.
    name_ = name;
    fileName_.clear();
    if (LoadByName(name_, fileName_))
        return true;
    return SYS::Fail(SYS::Error, 404, "Unable to load texture: %s", name_.c_str());
}

bool AbstractTexture::Reload()
{
    // Only textures that got a file from an earlier load can be reloaded; CreateFromGuiImage
    // leaves none.
    if (fileName_.empty())
        return SYS::Fail(SYS::Warning, 401, "Cannot reload texture: %s (no filename)", name_.c_str());
    std::string found;
    // Loading by name goes first and keeps the path it finds; the stored file is the fallback.
    bool loaded = LoadByName(name_, found);
    if (loaded)
        fileName_ = found;
    else
        loaded = LoadFromFile(fileName_);
    if (!loaded)
        return SYS::Fail(SYS::Warning, 404, "Cannot reload texture: %s (%s)", name_.c_str(), fileName_.c_str());
    // CreateFromLoadedImage applies the handler's defaults, so the kept wrap_ and filter_ are
    // applied again.
    SetWrap(wrap_);
    SetFilter(filter_);
    return true;
}

bool AbstractTexture::CreateFromGuiImage(const Image& image)
{
    // Gets a placeholder name and no file, so Reload refuses it; its wrap is always 1 and its
    // filter bilinear.
    name_ = "(gui)";
    fileName_.clear();
    return CreateFromImage(image, 1, kFilterBilinear);
}

bool TextureDX9_ABC::LoadByName(const std::string& name, std::string& fileName)
{
    const TextureHandler* handler = TextureHandler::InstancePointer();
    Image image;
    std::string path;
    // A missing handler or a failed lookup gives false before any storage is touched; the found
    // path is stored even if texture creation then fails.
    if (!handler || !handler->LoadImageByName(name, image, path))
        return false;
    fileName = path;
    return CreateFromLoadedImage(image, path);
}

bool TextureDX9_ABC::LoadFromFile(const std::string& fileName)
{
    std::string path;
    Image image;
    // The name is normalized by the handler and resolved against the data paths before the image
    // is read.
    if (!SYS::ResolveDataPath(TextureHandler::NormalizePath(fileName), path) || !image.LoadFromFile(path))
        return false;
    return CreateFromLoadedImage(image, path);
}

void TextureDX9_ABC::SetFilter(TextureFilter flags)
{
    DPY_Api* api = DPY_Api::InstancePointer();
    // Minification values other than the three listed keep the previous filter, and so does the
    // anisotropic value without an API instance.
    switch (flags & kFilterMinMask)
    {
    case kFilterPoint:
        minFilter_ = GPU::TEXF_POINT;
        break;
    case kFilterMinLinear:
        minFilter_ = GPU::TEXF_LINEAR;
        break;
    case kFilterMinAniso:
        if (api)
        {
            // Anisotropy is capped at 4, and devices without anisotropic minification fall back to
            // linear.
            maxAnisotropy_ = std::min(api->Caps().MaxAnisotropy, 4u);
            minFilter_ = (api->Caps().TextureFilterCaps & GPU::PTFILTERCAPS_MINFANISOTROPY) ? GPU::TEXF_ANISOTROPIC
                                                                                            : GPU::TEXF_LINEAR;
        }
        break;
    default:
        break;
    }
    magFilter_ = (flags & kFilterMagLinear) ? GPU::TEXF_LINEAR : GPU::TEXF_POINT;
    // A mip part of 0 turns mipmapping off; unknown values keep the previous mip filter.
    switch (flags & kFilterMipMask)
    {
    case 0:
        mipFilter_ = GPU::TEXF_NONE;
        break;
    case kFilterMipNearest:
        mipFilter_ = GPU::TEXF_POINT;
        break;
    case kFilterMipLinear:
        mipFilter_ = GPU::TEXF_LINEAR;
        break;
    default:
        break;
    }
}

void TextureDX9_ABC::BindStorage(uint32_t stage, GPU::Texture* texture) const
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    // The texture is set before its sampler states; U and V share one address mode, and maximum
    // anisotropy is set only for anisotropic minification.
    device->SetTexture(stage, texture);
    device->SetSamplerState(stage, GPU::SAMP_ADDRESSU, addressMode_);
    device->SetSamplerState(stage, GPU::SAMP_ADDRESSV, addressMode_);
    device->SetSamplerState(stage, GPU::SAMP_MIPFILTER, mipFilter_);
    device->SetSamplerState(stage, GPU::SAMP_MINFILTER, minFilter_);
    device->SetSamplerState(stage, GPU::SAMP_MAGFILTER, magFilter_);
    if (minFilter_ == GPU::TEXF_ANISOTROPIC)
        device->SetSamplerState(stage, GPU::SAMP_MAXANISOTROPY, maxAnisotropy_);
}

TextureDX9_ABC::SizePlan TextureDX9_ABC::PlanSize(uint32_t imageWidth, uint32_t imageHeight)
{
    SizePlan plan;
    plan.width = imageWidth;
    plan.height = imageHeight;
    // If either side is not a power of two, both are rounded up and capped by the device's maximum
    // where it reports one: 300x256 becomes 512x256.
    if (!IsPowerOfTwo(imageWidth) || !IsPowerOfTwo(imageHeight))
    {
        const DPY_Api* api = DPY_Api::InstancePointer();
        const uint32_t maxWidth = api && api->Caps().MaxTextureWidth ? api->Caps().MaxTextureWidth : 0xFFFFFFFFu;
        const uint32_t maxHeight = api && api->Caps().MaxTextureHeight ? api->Caps().MaxTextureHeight : 0xFFFFFFFFu;
        plan.width = std::min(NextPowerOfTwo(imageWidth), maxWidth);
        plan.height = std::min(NextPowerOfTwo(imageHeight), maxHeight);
        plan.powerOfTwo = true;
    }
    // The power-of-two size is kept before any reduction, for SizeImage's first resize.
    plan.powerWidth = plan.width;
    plan.powerHeight = plan.height;

    // creationFlags_ is reset here and read by StorageFlags, so this must run first.
    creationFlags_ = 0;
    const TextureHandler* handler = TextureHandler::InstancePointer();
    const uint32_t reduction = handler ? handler->reductionCount : 0;
    // Names containing _HI_ keep their full size and get the high-quality flag instead of any
    // reduction.
    if (name_.find("_HI_") != std::string::npos)
        creationFlags_ = kHighQualityFlag;
    else if (reduction > 0)
    {
        // The height takes the first halving, the width the second, and so on.
        for (uint32_t halving = 0; halving < reduction; ++halving)
        {
            // With 3 halvings, a 256x256 plan goes to 256x128, then 128x128, then 128x64.
            uint32_t& side = halving % 2 == 0 ? plan.height : plan.width;
            side = HalfRoundingUp(side);
        }
        plan.reduce = true;
    }
    return plan;
}

const Image& TextureDX9_ABC::SizeImage(const Image& image, const SizePlan& plan, std::unique_ptr<Image>& resized)
{
    const Image* current = &image;
    // A failed power-of-two resize is reported, and the original image goes on to reduction.
    if (plan.powerOfTwo)
    {
        resized = image.Resize(plan.powerWidth, plan.powerHeight);
        if (resized)
            current = resized.get();
        else
            SYS::Report(SYS::Warning, 0, "Cannot resize texture to a power of two '%s'", name_.c_str());
    }
    // The returned reference points into image or into resized, so both must outlive its use.
    if (!plan.reduce)
        return *current;
    std::unique_ptr<Image> reduced = current->Resize(plan.width, plan.height);
    // A failed reduction keeps the image from the step before.
    if (!reduced)
    {
        SYS::Report(SYS::Warning, 0, "Cannot resize texture '%s' (%d x %d)\n", name_.c_str(), plan.width, plan.height);
        return *current;
    }
    resized = std::move(reduced);
    return *resized;
}

uint32_t TextureDX9_ABC::StorageFlags(const Image& image) const
{
    const TextureHandler* handler = TextureHandler::InstancePointer();
    // Only the high-quality bit of the planned flags survives; an image with any mips entries asks
    // for a full chain.
    uint32_t flags = creationFlags_ & kHighQualityFlag;
    if (handler && handler->interfaceTextures)
        flags |= kInterfaceTextureFlag;
    if (!image.mips.empty())
        flags |= kCreateFullChain;
    return flags;
}

TextureDX9::~TextureDX9()
{
    // Storage is deleted only when owned; borrowed storage stays with its surface.
    DeleteOwnedStorage();
}

void TextureDX9::Bind(uint32_t stage)
{
    BindStorage(stage, storage_ ? storage_->Texture() : nullptr);
}

void TextureDX9::DetachSurface()
{
    storage_ = nullptr;
    ownsStorage_ = false;
}

bool TextureDX9::AttachSurface(DPY_Surface& surface)
{
    // Owned storage is deleted before borrowing; storage with neither a surface nor a texture
    // leaves this texture without storage, and true is returned either way.
    DeleteOwnedStorage();
    storage_ = surface.Api();
    if (storage_ && !storage_->Surface() && !storage_->Texture())
        storage_ = nullptr;
    if (storage_)
        TakeStorageDescription();
    return true;
}

bool TextureDX9::CreateFromImage(const Image& image, uint32_t wrap, TextureFilter filter)
{
    // Only power-of-two images are taken here, unlike CreateFromLoadedImage, which resizes them.
    if (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height))
        return SYS::Fail(SYS::Warning, 0, "Image for texture construction is not POT (%dx%d)", image.width,
                         image.height);
    // No creation flags are passed, so neither a full chain nor high precision is asked for.
    if (!CreateStorage(image, 0))
        return false;
    SetWrap(wrap);
    // One level: mip filtering would read levels that do not exist.
    SetFilter((filter & kFilterMipMask) ? kFilterBilinear : filter);
    TakeStorageDescription();
    return IsLoaded();
}

void TextureDX9::UpdateFromImage(const Image& image)
{
    if (!storage_)
        return;
    storage_->UploadImage(&image);
    TakeStorageDescription();
}

void TextureDX9::SetFilter(TextureFilter flags)
{
    // Asking for mip filtering on uncompressed storage rebuilds the lower levels from level 0
    // before the sampler settings change.
    if ((flags & kFilterMipMask) && storage_ && !IsCompressed(static_cast<PixelFormat>(storage_->FormatCode())))
        storage_->RegenerateMipmaps(creationFlags_ | kInterfaceTextureFlag);
    TextureDX9_ABC::SetFilter(flags);
}

bool TextureDX9::CreateFromLoadedImage(const Image& image, const std::string& path)
{
    // Images without pixels and cube images are refused; cubes go to TextureDX9CubeMap.
    if (image.pixels.empty() || image.cube)
        return false;
    fileName_ = path;
    const SizePlan plan = PlanSize(image.width, image.height);
    std::unique_ptr<Image> resized;
    const Image& sized = SizeImage(image, plan, resized);
    // An oversize report from CheckTextureSize is shown but does not stop creation.
    if (const std::string tooBig = CheckTextureSize(path, plan.width, plan.height); !tooBig.empty())
        SYS::ShowErrorBoxWhenEnabled(tooBig, name_);
    // Computed from the sized image, so its mips entries decide whether a full chain is made.
    creationFlags_ = StorageFlags(sized);
    if (!CreateStorage(sized, creationFlags_))
        return false;
    const TextureHandler* handler = TextureHandler::InstancePointer();
    // The handler's defaults apply here, and SetFilter may regenerate mipmaps on the new storage.
    SetWrap(handler ? handler->defaultWrap : 1);
    SetFilter(handler ? handler->defaultFilter : kFilterBilinear);
    TakeStorageDescription();
    return IsLoaded();
}

void TextureDX9::DeleteOwnedStorage()
{
    // The pointer is cleared in both cases, so later calls see no storage.
    if (ownsStorage_)
        delete storage_;
    storage_ = nullptr;
    ownsStorage_ = false;
}

bool TextureDX9::CreateStorage(const Image& image, uint32_t flags)
{
    // The old storage is deleted first, so a failed creation leaves the texture without storage;
    // the failed object is freed by its unique_ptr.
    DeleteOwnedStorage();
    auto storage = std::make_unique<DPY_SurfaceApi>();
    if (!storage->CreateFromImage(&image, flags))
        return false;
    storage_ = storage.release();
    ownsStorage_ = true;
    return true;
}

void TextureDX9::TakeStorageDescription()
{
    // Needs storage_ to be set; width and height are the storage's full sizes.
    format_ = static_cast<PixelFormat>(storage_->FormatCode());
    width_ = storage_->FullWidth();
    height_ = storage_->FullHeight();
}

TextureDX9CubeMap::~TextureDX9CubeMap()
{
    GPU::SafeRelease(cube_);
}

void TextureDX9CubeMap::Bind(uint32_t stage)
{
    BindStorage(stage, cube_);
}

bool TextureDX9CubeMap::CreateFromLoadedImage(const Image& image, const std::string& path)
{
    const uint32_t faces = GPU::Texture::kCubeFaces;
    // Image plus mips must split evenly into one run per face: six faces with 3 levels each make
    // 18 entries, 17 of them in mips.
    if (image.pixels.empty() || !image.cube || (image.mips.size() + 1) % faces != 0)
        return false;
    fileName_ = path;
    Image decompressed;
    const bool compressed = IsCompressed(image.format);
    // Block-compressed chains are decompressed to 8888 first, and keepArgb later holds the cube to
    // that format.
    if (compressed && !DecompressCubeChain(image, decompressed))
        return SYS::Fail(SYS::Warning, 0, "Cannot decompress cube texture '%s'", name_.c_str());
    const Image& source = compressed ? decompressed : image;
    const uint32_t levels = static_cast<uint32_t>(source.mips.size() + 1) / faces;

    // Face 0's size decides every face's; faces stay square, at the smaller side the rules give.
    SizePlan plan = PlanSize(source.width, source.height);
    // A 512x256 plan becomes 256x256, and reduce then records that the square differs from the
    // power-of-two size.
    plan.width = plan.height = std::min(plan.width, plan.height);
    plan.reduce = plan.width != plan.powerWidth || plan.height != plan.powerHeight;
    // When nothing changes, the source chain is used as it is.
    if (plan.width == source.width && plan.height == source.height)
        return CreateCube(source, StorageFlags(source), compressed);
    const std::unique_ptr<Image> resized = ResizeCubeFaces(source, levels, plan);
    if (!resized)
        return SYS::Fail(SYS::Warning, 0, "Cannot resize cube texture '%s' (%d x %d)", name_.c_str(), plan.width,
                         plan.height);
    return CreateCube(*resized, StorageFlags(*resized), compressed);
}

std::unique_ptr<Image> TextureDX9CubeMap::ResizeCubeFaces(const Image& image, uint32_t levels, const SizePlan& plan)
{
    std::vector<Image> faces;
    for (uint32_t face = 0; face < GPU::Texture::kCubeFaces; ++face)
    {
        // Only level 0 of each face is taken, so the result has one level per face, and its mips
        // entries are the other faces' level 0.
        const Image& source = CubeFace(image, face, levels);
        Image wide;
        if (!wide.Create(kFormat8888, source.width, source.height) ||
            !source.ConvertPixelsTo(kFormat8888, wide.pixels.data(), wide.pitch))
            return nullptr;
        std::unique_ptr<Image> resized;
        const Image& sized = SizeImage(wide, plan, resized);
        // SizeImage only warns on failure, so a face of the wrong size is caught here.
        if (sized.width != plan.width || sized.height != plan.height)
            return nullptr;
        faces.push_back(sized);
    }
    // Face 0 becomes the image and the later faces its mips, the layout CubeFace and CreateCube
    // read.
    auto cube = std::make_unique<Image>(std::move(faces.front()));
    cube->cube = true;
    cube->mips.assign(std::make_move_iterator(faces.begin() + 1), std::make_move_iterator(faces.end()));
    return cube;
}

bool TextureDX9CubeMap::CreateCube(const Image& image, uint32_t flags, bool keepArgb)
{
    creationFlags_ = flags;
    GPU::Device* device = DPY_Api::CurrentDevice();
    const DPY_Api* api = DPY_Api::InstancePointer();
    if (!device || !api)
        return false;
    const uint32_t faces = GPU::Texture::kCubeFaces;
    const uint32_t chainLevels = static_cast<uint32_t>(image.mips.size() + 1) / faces;
    // A full chain is built only with the chain flag; without it each face gets level 0 alone.
    const uint32_t levels = (flags & kCreateFullChain) ? chainLevels : 1;
    PixelFormat format =
        ChooseTextureFormat(image, flags, api->HasA8R8G8B8Textures(), api->CheckTextureFormat(GPU::FMT_R8G8B8, 0));
    // Decompressed chains, and any chosen format code above kFormatLUM8, are stored as 8888.
    if (keepArgb || format > kFormatLUM8)
        format = kFormat8888;
    GPU::Texture* cube = nullptr;
    // The cube's edge is the image width; on failure the previous cube is kept.
    if (device->CreateCubeTexture(image.width, levels, 0, PixelFormatToD3D(format), GPU::POOL_MANAGED, &cube) < 0)
        return false;
    GPU::SafeRelease(cube_);
    cube_ = cube;
    for (uint32_t level = 0; level < levels; ++level)
        for (uint32_t face = 0; face < faces; ++face)
        {
            // Position follows the per-face layout: face 2, level 1 of a 3-level chain is entry 7,
            // which is mips[6].
            const uint32_t position = face * chainLevels + level;
            const Image& source = position == 0 ? image : image.mips[position - 1];
            GPU::LockedRect locked;
            // A face level that cannot be locked is left unfilled without failing the cube.
            if (cube_->LockCubeRect(face, level, &locked, nullptr, 0) < 0)
                continue;
            source.ConvertPixelsTo(format, static_cast<uint8_t*>(locked.Bits), static_cast<uint32_t>(locked.Pitch));
            cube_->UnlockCubeRect(face, level);
        }
    const TextureHandler* handler = TextureHandler::InstancePointer();
    SetFilter(handler ? handler->defaultFilter : kFilterBilinear);
    format_ = kFormat888;
    width_ = image.width;
    height_ = image.height;
    return true;
}

void SetStageTexture(AbstractTexture* texture, uint32_t stage)
{
    // A texture binds itself; null unbinds the stage instead.
    if (texture)
    {
        texture->Bind(stage);
        return;
    }
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    device->SetTexture(stage, nullptr);
    // The color operation is disabled only for stages 0 to 7.
    if (stage < 8)
        device->SetTextureStageState(stage, GPU::TSS_COLOROP, GPU::TOP_DISABLE);
}
} // namespace DPY

/*
 * Decodes DDS, TGA and BMP bytes through DevIL into an Image with its mip chain and cube faces.
 * DecodeWithDevil holds the mutex, loads with the type named, and reads the layout. It converts
 * uncompressed levels to byte pixels in place and sizes the Image. Then it selects each face and
 * level in turn and copies it. DXT data is fetched as compressed blocks instead of being
 * converted.
 */
#include "display/DevilDecoder.h"

#include "display/Image.h"
#include "display/ImageDecoder.h"

#include <IL/il.h>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace DPY
{
namespace
{
// DevIL keeps its state in globals: one caller at a time.
std::mutex devilMutex;

ILenum DevilType(DevilFileType type)
{
    switch (type)
    {
    case DevilFileType::kDds:
        return IL_DDS;
    case DevilFileType::kTga:
        return IL_TGA;
    case DevilFileType::kBmp:
        return IL_BMP;
    }
    return IL_TYPE_UNKNOWN;
}

// Drains DevIL's whole error stack and reports whether anything was on it, so a stale error is
// neither mistaken for a new one nor left for the next caller.
bool DevilErrorPending()
{
    bool pending = false;
    while (ilGetError() != IL_NO_ERROR)
        pending = true;
    return pending;
}

// The image DevIL holds under one name, deleted when done.
class DevilImage
{
public:
    DevilImage() { ilGenImages(1, &name_); }
    ~DevilImage() { ilDeleteImages(1, &name_); }
    DevilImage(const DevilImage&) = delete;
    DevilImage& operator=(const DevilImage&) = delete;

    // Cube faces sit in whichever chain this DevIL fills: faces or images.
    bool Select(bool cubeMap, bool facesChain, ILuint face, ILuint level) const
    {
        ilBindImage(name_);
        if (cubeMap && !(facesChain ? ilActiveFace(face) : ilActiveImage(face)))
            return false;
        return ilActiveMipmap(level) == IL_TRUE;
    }

    ILuint Name() const { return name_; }

private:
    ILuint name_ = 0;
};

struct DevilLayout
{
    PixelFormat format = kFormat8888;
    ILenum devilFormat = IL_BGRA;
    ILenum dxtcFormat = IL_DXT_NO_COMP;
    bool cubeMap = false;
    bool facesChain = false;
    ILuint faces = 1;
    ILuint levels = 1;
};

// facesChain is set when five extra faces follow the base image; a cube map needs the cube flags
// and five more faces or images, giving six. levels counts the base, so eight mipmaps give 9. DXT
// data returns early with devilFormat unused. Otherwise RGB, BGR and colour-index images become
// 888 as BGR, luminance becomes LUM8, and everything else stays 8888 as BGRA.
DevilLayout ReadLayout()
{
    DevilLayout layout;
    layout.facesChain = ilGetInteger(IL_NUM_FACES) == 5;
    layout.cubeMap = ilGetInteger(IL_IMAGE_CUBEFLAGS) != 0 && (layout.facesChain || ilGetInteger(IL_NUM_IMAGES) == 5);
    layout.faces = layout.cubeMap ? 6 : 1;
    layout.levels = static_cast<ILuint>(ilGetInteger(IL_NUM_MIPMAPS)) + 1;
    const ILenum dxtc = static_cast<ILenum>(ilGetInteger(IL_DXTC_DATA_FORMAT));
    if (dxtc == IL_DXT1 || dxtc == IL_DXT3 || dxtc == IL_DXT5)
    {
        layout.dxtcFormat = dxtc;
        layout.format = dxtc == IL_DXT1 ? kFormatDXT1 : dxtc == IL_DXT3 ? kFormatDXT3 : kFormatDXT5;
        return layout;
    }
    switch (ilGetInteger(IL_IMAGE_FORMAT))
    {
    case IL_BGR:
    case IL_RGB:
    case IL_COLOUR_INDEX:
        layout.format = kFormat888;
        layout.devilFormat = IL_BGR;
        break;
    case IL_LUMINANCE:
        layout.format = kFormatLUM8;
        layout.devilFormat = IL_LUMINANCE;
        break;
    default:
        break;
    }
    return layout;
}

// A face or level that cannot be selected is skipped rather than failing; only a refused
// conversion stops the loop.
bool ConvertEveryLevel(const DevilImage& devil, const DevilLayout& layout)
{
    for (ILuint face = 0; face < layout.faces; ++face)
        for (ILuint level = 0; level < layout.levels; ++level)
            if (devil.Select(layout.cubeMap, layout.facesChain, face, level) &&
                !ilConvertImage(layout.devilFormat, IL_UNSIGNED_BYTE))
                return false;
    return true;
}

// Compressed levels ask DevIL for the size with a null buffer, then fill the resized entry.
// Uncompressed levels copy at most the smaller of DevIL's data size and the entry's buffer, so the
// entry keeps the size Allocate gave it.
void CopyLevel(const DevilLayout& layout, Image& entry)
{
    if (layout.dxtcFormat != IL_DXT_NO_COMP)
    {
        const ILuint size = ilGetDXTCData(nullptr, 0, layout.dxtcFormat);
        entry.pixels.resize(size);
        if (size != 0)
            ilGetDXTCData(entry.pixels.data(), size, layout.dxtcFormat);
        return;
    }
    const ILubyte* data = ilGetData();
    const size_t available = static_cast<size_t>(std::max(ilGetInteger(IL_IMAGE_SIZE_OF_DATA), 0));
    if (data)
        std::memcpy(entry.pixels.data(), data, std::min(available, entry.pixels.size()));
}
} // namespace

void StartDevil()
{
    static std::once_flag started;
    std::call_once(started, [] {
        ilInit();
        // Rows top first whatever the file's origin, as textures are stored.
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    });
}

bool DecodeWithDevil(DevilFileType type, const uint8_t* bytes, size_t size, const std::string& name, Image& image)
{
    const std::lock_guard<std::mutex> lock(devilMutex);
    StartDevil();
    DevilErrorPending();
    // Declared after the lock, so the DevIL image is deleted while the mutex is still held.
    const DevilImage devil;
    ilBindImage(devil.Name());
    // Keeps DXT blocks as loaded, which CopyLevel reads back with ilGetDXTCData.
    ilSetInteger(IL_KEEP_DXTC_DATA, IL_TRUE);
    const ILboolean loaded = ilLoadL(DevilType(type), bytes, static_cast<ILuint>(size));
    if (DevilErrorPending() || !loaded)
        return ReportImageRefusal(name, "DevIL cannot decode it");

    const DevilLayout layout = ReadLayout();
    if (layout.dxtcFormat == IL_DXT_NO_COMP && !ConvertEveryLevel(devil, layout))
        return ReportImageRefusal(name, "DevIL cannot convert its pixels");

    // The top image's size and bytes per pixel are read from face 0, level 0, whatever was
    // selected last.
    devil.Select(false, false, 0, 0);
    const uint32_t width = static_cast<uint32_t>(ilGetInteger(IL_IMAGE_WIDTH));
    const uint32_t height = static_cast<uint32_t>(ilGetInteger(IL_IMAGE_HEIGHT));
    image.Create(layout.format, width, static_cast<uint32_t>(ilGetInteger(IL_IMAGE_BPP)) * width, height);
    image.cube = layout.cubeMap;
    // The Image itself is entry 0 and mips holds the rest, face-major: a cube with 3 levels has 18
    // entries, and face 2, level 1 sits at position 7, that is mips[6].
    image.Allocate(layout.levels * layout.faces - 1, layout.faces);
    for (ILuint face = 0; face < layout.faces; ++face)
        for (ILuint level = 0; level < layout.levels; ++level)
            if (devil.Select(layout.cubeMap, layout.facesChain, face, level))
            {
                const size_t position = face * layout.levels + level;
                CopyLevel(layout, position == 0 ? image : image.mips[position - 1]);
            }
    // Clears errors raised while copying so they do not fail the next decode; they do not fail
    // this one either.
    DevilErrorPending();
    return true;
}
} // namespace DPY

/*
 * Gives the sizes of pixel formats and the byte layout of flexible vertex formats. The format
 * helpers return bytes per pixel, or per 4x4 block, so that the rows and row counts of a mip level
 * can be worked out. DescribeVertex walks the FVF bits in a fixed order, adding each present
 * element's bytes to a running offset that ends as the stride.
 */
#include "platform/gpu/Formats.h"

namespace GPU
{
bool IsBlockCompressed(Format format)
{
    return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5;
}

bool IsDepthFormat(Format format)
{
    switch (format)
    {
    case FMT_D16_LOCKABLE:
    case FMT_D32:
    case FMT_D15S1:
    case FMT_D24S8:
    case FMT_D24X8:
    case FMT_D24X4S4:
    case FMT_D16:
    case FMT_D32F_LOCKABLE:
    case FMT_D24FS8:
        return true;
    default:
        return false;
    }
}

// Unknown formats give 0, so RowPitch of them is 0 as well.
uint32_t FormatUnitBytes(Format format)
{
    switch (format)
    {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A2B10G10R10:
    case FMT_A2R10G10B10:
    case FMT_R32F:
    case FMT_D32:
    case FMT_D24S8:
    case FMT_D24X8:
    case FMT_D24X4S4:
    case FMT_D32F_LOCKABLE:
    case FMT_D24FS8:
        return 4;
    case FMT_R8G8B8:
        return 3;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
    case FMT_A8R3G3B2:
    case FMT_D16:
    case FMT_D16_LOCKABLE:
    case FMT_D15S1:
        return 2;
    case FMT_L8:
    case FMT_A8:
    case FMT_R3G3B2:
        return 1;
    case FMT_G32R32F:
        return 8;
    case FMT_A32B32G32R32F:
        return 16;
    case FMT_DXT1:
        return 8;
    case FMT_DXT3:
    case FMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

uint32_t RowPitch(Format format, uint32_t width)
{
    // Compressed rows are counted in blocks of four pixels, rounded up: DXT1 at width 10 is 3
    // blocks of 8 bytes, which is 24 bytes.
    const uint32_t units = IsBlockCompressed(format) ? (width + 3) / 4 : width;
    return units * FormatUnitBytes(format);
}

uint32_t RowCount(Format format, uint32_t height)
{
    return IsBlockCompressed(format) ? (height + 3) / 4 : height;
}

VertexLayout DescribeVertex(uint32_t fvf)
{
    VertexLayout layout;
    uint32_t offset = 0;
    const uint32_t position = fvf & FVF_POSITION_MASK;
    if (position == FVF_XYZRHW)
    {
        layout.transformed = true;
        layout.positionFloats = 4;
    }
    else if (position)
        layout.positionFloats = 3;
    // Pre-transformed positions take 16 bytes, other positions 12 and none 0; every later element
    // follows in this fixed order.
    offset += layout.positionFloats * 4;
    if (position >= FVF_XYZB1 && position <= FVF_XYZB5)
    {
        // One weight per two steps of the position code above FVF_XYZB1: a code of FVF_XYZB1 + 4
        // gives 3 weights.
        layout.weights = (position - FVF_XYZB1) / 2 + 1;
        layout.packedIndices = (fvf & FVF_LASTBETA_UBYTE4) != 0;
        layout.weightsOffset = offset;
        offset += layout.weights * 4;
    }
    if (fvf & FVF_NORMAL)
    {
        layout.normalOffset = static_cast<int32_t>(offset);
        offset += 12;
    }
    // The point size takes its 4 bytes, but the layout records no offset for it.
    if (fvf & FVF_PSIZE)
        offset += 4;
    if (fvf & FVF_DIFFUSE)
    {
        layout.diffuseOffset = static_cast<int32_t>(offset);
        offset += 4;
    }
    if (fvf & FVF_SPECULAR)
    {
        layout.specularOffset = static_cast<int32_t>(offset);
        offset += 4;
    }
    layout.texCoordSets = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    if (layout.texCoordSets > 8)
        layout.texCoordSets = 8;
    // Two bits per set, starting at bit 16, pick its size: codes 0, 1, 2 and 3 give 2, 3, 4 and 1
    // floats.
    static const uint32_t kFloatsOfCode[4] = {2, 3, 4, 1};
    for (uint32_t set = 0; set < layout.texCoordSets; ++set)
    {
        layout.texCoordOffset[set] = offset;
        layout.texCoordFloats[set] = kFloatsOfCode[(fvf >> (16 + set * 2)) & 3];
        offset += layout.texCoordFloats[set] * 4;
    }
    // XYZ, normal, diffuse and one two-float set give 12 + 12 + 4 + 8 = 36 bytes.
    layout.stride = offset;
    return layout;
}
} // namespace GPU

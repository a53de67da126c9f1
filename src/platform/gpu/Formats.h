#pragma once

#include "platform/gpu/Types.h"

#include <cstddef>

namespace GPU
{
bool IsBlockCompressed(Format format);
bool IsDepthFormat(Format format);
// Bytes of one pixel, or of one 4x4 block for the compressed formats; 0 when unknown.
uint32_t FormatUnitBytes(Format format);
// Bytes of one row of pixels (of blocks for the compressed formats).
uint32_t RowPitch(Format format, uint32_t width);
// Rows of pixels (of blocks) that a level of this height holds.
uint32_t RowCount(Format format, uint32_t height);
// Size of a mip level: halved, rounding down, never below 1.
inline uint32_t LevelExtent(uint32_t extent, uint32_t level)
{
    const uint32_t reduced = extent >> level;
    return reduced ? reduced : 1;
}

// Layout of one vertex of a flexible vertex format.
struct VertexLayout
{
    uint32_t stride = 0;
    uint32_t positionFloats = 0; // 3, or 4 for pre-transformed vertices
    bool transformed = false;
    uint32_t weights = 0; // blend weights stored, the last being the indices when packed
    bool packedIndices = false;
    uint32_t weightsOffset = 0;
    int32_t normalOffset = -1, diffuseOffset = -1, specularOffset = -1;
    uint32_t texCoordSets = 0;
    uint32_t texCoordOffset[8] = {};
    uint32_t texCoordFloats[8] = {};
};

VertexLayout DescribeVertex(uint32_t fvf);
inline uint32_t VertexSize(uint32_t fvf) { return DescribeVertex(fvf).stride; }
} // namespace GPU

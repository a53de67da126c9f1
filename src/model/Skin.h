#pragma once

#include "model/ArchiveItem.h"

#include <cstdint>
#include <vector>

namespace MDL
{

class ChunkReader;

// Up to four bones moving one vertex; entry i of both arrays belongs together.
struct VertexBoneInfluence
{
    virtual ~VertexBoneInfluence() = default;

    // Four (float weight, 8-bit bone index) pairs in slot order.
    bool Read(ChunkReader& data);

    float BoneWeight[4] = {};
    uint8_t BoneIndex[4] = {};
};

// The bone influences of a mesh's vertices, in vertex order; the sub-geometries of one mesh share it.
class Skin : public ArchiveItem
{
public:
    // A vertex count and one influence per vertex. False, with the influences as they were,
    // unless there is exactly one per vertex of the mesh and each weighted slot names one of the
    // skeleton's bones (a slot of zero weight may name bone 0 of none).
    bool Read(ChunkReader& data, uint32_t vertexCount, size_t boneCount);

    std::vector<MDL::VertexBoneInfluence> VertexBoneInfluence;
};

} // namespace MDL

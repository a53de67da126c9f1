#pragma once

#include "model/ArchiveItem.h"

#include <cstdint>
#include <vector>

namespace MDL
{

// Up to four bones moving one vertex; entry i of both arrays belongs together.
struct VertexBoneInfluence
{
    virtual ~VertexBoneInfluence() = default;

    float BoneWeight[4] = {};
    uint8_t BoneIndex[4] = {};
};

// The bone influences of a mesh's vertices, in vertex order; the sub-geometries of one mesh share it.
class Skin : public ArchiveItem
{
public:
    std::vector<MDL::VertexBoneInfluence> VertexBoneInfluence;
};

} // namespace MDL

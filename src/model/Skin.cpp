/*
 * Reads a mesh's per-vertex bone influences into a temporary list. The list is kept only when the
 * count and every weighted bone index check out.
 */
#include "model/Skin.h"

#include "model/ChunkReader.h"

namespace MDL
{
namespace
{
constexpr uint32_t kInfluenceBytes = 20;
} // namespace

bool VertexBoneInfluence::Read(ChunkReader& data)
{
    for (int slot = 0; slot < 4; ++slot)
        if (!data.Read(BoneWeight[slot]) || !data.Read(BoneIndex[slot]))
            return false;
    return true;
}

bool Skin::Read(ChunkReader& data, uint32_t vertexCount, size_t boneCount)
{
    int32_t count = 0;
    // Each influence is four 4-byte weights and four 1-byte indexes, 20 bytes in all, and this is
    // the size ReadCount is given.
    if (!data.ReadCount(count, kInfluenceBytes) || uint32_t(count) != vertexCount)
        return false;
    std::vector<MDL::VertexBoneInfluence> influences(count);
    for (MDL::VertexBoneInfluence& influence : influences)
    {
        if (!influence.Read(data))
            return false;
        // A slot is rejected only when its index is out of range and it is not the empty pair of
        // weight 0 and bone 0. For example, with 3 bones, index 5 fails, while index 0 with weight
        // 0 passes even with no bones.
        for (int slot = 0; slot < 4; ++slot)
            if (influence.BoneIndex[slot] >= boneCount && (influence.BoneWeight[slot] != 0.0f || influence.BoneIndex[slot] != 0))
                return false;
    }
    VertexBoneInfluence = std::move(influences);
    return true;
}

} // namespace MDL

/*
 * Holds a skeleton's bones together with a name index, and reads their hierarchy from a chunk into
 * a copy of the bones. The copy replaces the bones only when every parent checks out.
 * BuildIndexMap must run after the bones change, or the name lookups will not see them.
 */
#include "model/Skeleton.h"

#include "model/ChunkReader.h"

namespace MDL
{

BoneDef::BoneDef() : AttachTo("none") {}

void Skeleton::BuildIndexMap()
{
    IndexMap.clear();
    for (int i = 0; i < int(Bones.size()); ++i)
        IndexMap[Bones[i].Name] = i;
}

bool Skeleton::ReadHierarchy(ChunkReader& data)
{
    constexpr uint32_t kTransformBytes = 48;
    // Each bone takes 8 bytes, its parent index and extra value. For example, 10 bones need at
    // least 80 + 48 = 128 bytes. This is checked before anything is read.
    if (data.Remaining() < uint64_t(Bones.size()) * 8 + kTransformBytes)
        return false;
    std::vector<BoneSkel> bones = Bones;
    for (BoneSkel& bone : bones)
        bone.ChildrenIndexes.clear();
    for (size_t index = 0; index < bones.size(); ++index)
    {
        BoneSkel& bone = bones[index];
        // A parent index equal to or above the bone's own rejects the chunk. This keeps parents
        // before their children and keeps the bones[ParentIndex] access below within the bones
        // already read.
        if (!data.Read(bone.ParentIndex) || !data.Read(bone.Extra) || bone.ParentIndex >= int32_t(index))
            return false;
        if (bone.ParentIndex >= 0)
        {
            bone.AttachTo = bones[bone.ParentIndex].Name;
            bones[bone.ParentIndex].ChildrenIndexes.push_back(int32_t(index));
        }
        else
            bone.AttachTo = SYS::Symbol("none");
    }
    Bones = std::move(bones);
    return data.Skip(kTransformBytes);
}

// This is a linear search, because the map is keyed by name rather than by index.
SYS::Symbol Skeleton::GetBoneName(int index) const
{
    for (const auto& [name, boneIndex] : IndexMap)
        if (boneIndex == index)
            return name;
    return SYS::Symbol();
}

int Skeleton::FindBone(SYS::Symbol name) const
{
    const auto found = IndexMap.find(name);
    return found != IndexMap.end() ? found->second : -1;
}

} // namespace MDL

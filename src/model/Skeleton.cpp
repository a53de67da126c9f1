#include "model/Skeleton.h"

namespace MDL
{

BoneDef::BoneDef() : AttachTo("none") {}

void Skeleton::BuildIndexMap()
{
    IndexMap.clear();
    for (int i = 0; i < int(Bones.size()); ++i)
        IndexMap[Bones[i].Name] = i;
}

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

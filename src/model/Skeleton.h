#pragma once

#include "math/SPM/Mtx4.h"
#include "model/ArchiveItem.h"

#include <cstdint>
#include <map>
#include <vector>

namespace MDL
{

class ChunkReader;

// A named frame hanging under a bone: a bone's definition, or a hot point.
struct BoneDef
{
    BoneDef();

    SYS::Symbol Name;
    // The symbol of "none" for a root bone or a hot point on no bone.
    SYS::Symbol AttachTo;
    SPM::Mtx4 Matrix = SPM::Mtx4::GetIdentity();
};

// One bone of a skeleton.
struct BoneSkel : BoneDef
{
    virtual ~BoneSkel() = default;

    // Bind transform from model space to bone space; zero until read.
    SPM::Mtx4 ObjectToBoneMatrix = SPM::Mtx4::GetZero();
    int32_t ParentIndex = -1;
    std::vector<int32_t> ChildrenIndexes;
    // Read with the body file's skeleton and carried with the bone; nothing uses it.
    int32_t Extra = 0;
};

// Bones in index order, parents before their children, with their names indexed.
class Skeleton : public ArchiveItem
{
public:
    Skeleton* Clone() const { return new Skeleton(*this); }

    // IndexMap[Bones[i].Name] = i for every bone; of two bones with one name the later wins.
    void BuildIndexMap();
    // The name mapped to the index (first in key order); the empty symbol when none.
    SYS::Symbol GetBoneName(int index) const;
    // For each bone in order its parent index (negative for a root, else an earlier bone) and
    // extra value, then an unused transform. False, with the bones as they were, when the chunk
    // cannot hold them or a parent is not an earlier bone.
    bool ReadHierarchy(ChunkReader& data);
    // The index of a bone name, -1 when none.
    int FindBone(SYS::Symbol name) const;

    std::vector<BoneSkel> Bones;
    std::map<SYS::Symbol, int> IndexMap;
};

} // namespace MDL

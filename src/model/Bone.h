#pragma once

#include "math/SPM/TNode.h"
#include "model/Skeleton.h"

#include <cstdint>

namespace MDL
{

// One bone of a posture in the scene: its node, the definition it was made from and its parent
// bone. Destroying it unlinks it from its parent and its children (the node's own rule).
class Bone : public SPM::TNode
{
public:
    explicit Bone(const BoneDef* definition = nullptr, Bone* parent = nullptr) : Definition(definition), Parent(parent)
    {
    }
    virtual ~Bone() = default;

    const BoneDef* Definition;
    Bone* Parent;
    int32_t Flags = 0;
};

} // namespace MDL

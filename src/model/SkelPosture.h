#pragma once

#include "model/Bone.h"

#include <memory>
#include <vector>

namespace MDL
{

class PlainPosture;

// A model's skeleton in the scene: one bone node per skeleton bone, linked as the
// skeleton's parent indexes say.
class SkelPosture
{
public:
    SkelPosture() = default;
    SkelPosture(const SkelPosture&) = delete;
    SkelPosture& operator=(const SkelPosture&) = delete;
    virtual ~SkelPosture() = default;

    // One bone per skeleton bone; false when already bound to this skeleton. A bone
    // hangs below its parent only when that is an earlier bone, so that no node
    // cycle can be made; otherwise it is a root.
    bool Bind(Skeleton* skeleton);
    // Each bone's local matrix from its key; model-space keys are placed under the
    // model's root node (bone 0's parent node) and ignore their parent bones.
    void Apply(const PlainPosture& posture);

    Skeleton* GetSkeleton() const { return skeleton_; }
    size_t GetBoneCount() const { return bones_.size(); }
    Bone& GetBone(size_t i) const { return *bones_[i]; }

    // When set, skinned drawing takes each bone's transform from the source's bone of the same name.
    SkelPosture* Source = nullptr;

private:
    Skeleton* skeleton_ = nullptr;
    // Bone nodes are linked to each other: they keep their addresses.
    std::vector<std::unique_ptr<Bone>> bones_;
};

} // namespace MDL

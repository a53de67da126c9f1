/*
 * Builds and poses the scene bones of a skeleton. Bind makes one bone node per skeleton bone,
 * reusing the nodes it already has and relinking them by parent index. Apply then sets each bone's
 * local matrix from a posture's keys. Apply depends on Bind having run, since it poses only as
 * many bones as both the posture and the posture's bone list hold.
 */
#include "model/SkelPosture.h"

#include "math/SPM/Quat.h"
#include "model/PlainPosture.h"

#include <algorithm>

namespace MDL
{

bool SkelPosture::Bind(Skeleton* skeleton)
{
    if (skeleton == skeleton_)
        return false;
    skeleton_ = skeleton;
    // Unlinked first, so that no kept bone refers to a bone the resize deletes.
    for (const auto& bone : bones_)
    {
        if (bone->Parent)
            bone->Parent->RemoveChild(bone.get());
        bone->Parent = nullptr;
    }
    // A null skeleton empties the posture: the count is 0 and every bone node is freed.
    const size_t count = skeleton ? skeleton->Bones.size() : 0;
    bones_.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (!bones_[i])
            bones_[i] = std::make_unique<Bone>();
        const BoneSkel& definition = skeleton->Bones[i];
        bones_[i]->Definition = &definition;
        const int parent = definition.ParentIndex;
        if (parent >= 0 && static_cast<size_t>(parent) < i)
        {
            // Both the Parent field and the node link are set, and the unlinking loop above clears
            // both before the next bind.
            bones_[i]->Parent = bones_[parent].get();
            bones_[i]->SetParent(bones_[parent].get());
        }
    }
    return true;
}

void SkelPosture::Apply(const PlainPosture& posture)
{
    const size_t count = std::min(posture.Keys.size(), bones_.size());
    if (count == 0)
        return;
    // The root is taken from bone 0 before the loop changes any bone, and it is updated first so
    // that its world matrix is current for model-space keys.
    SPM::TNode* root = bones_[0]->GetParent();
    if (root && root->IsDirty())
        root->UpdateWorldMatrix();
    for (size_t i = 0; i < count; ++i)
    {
        const AnimKey& key = posture.Keys[i];
        SPM::Mtx4 local(key.Rotation.GetMatrix(), key.Position);
        Bone& bone = *bones_[i];
        bone.SetIgnoreParent(posture.ModelSpace);
        bone.Invalidate();
        // Model-space keys are multiplied by the root's world matrix in place of the parent chain;
        // with no root node they are used as they are.
        if (posture.ModelSpace && root)
            local = local * root->GetWorldMatrix();
        bone.SetLocalMatrix(local);
    }
}

} // namespace MDL

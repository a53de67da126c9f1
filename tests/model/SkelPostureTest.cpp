/*
 * Checks how a skeleton posture binds its bone nodes to a skeleton's definitions, relinks them
 * when bound again, and writes animation keys into their local matrices. Bind makes one node per
 * definition, links a bone only below a parent of lower index, and returns false for a second bind
 * to the same skeleton. Binding another skeleton keeps and relinks the leading nodes and unlinks
 * the rest, and binding null empties the posture. Apply sets keys in bone order, either relative
 * to the parent bone or, in model space, relative to the node above the root bone.
 */
#include "model/SkelPosture.h"

#include "ModelTestSupport.h"
#include "model/PlainPosture.h"

#include <gtest/gtest.h>
#include <memory>

using ZephTest::AboutZ;
using ZephTest::MakeSkeleton;

namespace
{
// Builds a posture from keys given in bone order; modelSpace chooses whether Apply places them
// relative to the model rather than to each parent bone.
MDL::PlainPosture Keys(std::initializer_list<MDL::AnimKey> keys, bool modelSpace)
{
    MDL::PlainPosture posture;
    posture.Keys = keys;
    posture.ModelSpace = modelSpace;
    return posture;
}
} // namespace

TEST(SkelPosture, BindLinksBonesBelowEarlierParentsOnly)
{
    // Bone 2 names a later bone as parent: it stays a root, so no node cycle forms.
    std::unique_ptr<MDL::Skeleton> skeleton(MakeSkeleton({-1, 0, 3, 1}));
    MDL::SkelPosture posture;
    ASSERT_TRUE(posture.Bind(skeleton.get()));
    EXPECT_FALSE(posture.Bind(skeleton.get())) << "already bound";
    ASSERT_EQ(posture.GetBoneCount(), 4u);

    struct Case
    {
        size_t bone;
        int parent;
    };
    // Bone 3 names bone 1, an earlier index, so it links normally; parents are looked up among the
    // posture's nodes, not the skeleton's definitions.
    for (const Case c : {Case{0, -1}, Case{1, 0}, Case{2, -1}, Case{3, 1}})
    {
        MDL::Bone& bone = posture.GetBone(c.bone);
        EXPECT_EQ(bone.Definition, &skeleton->Bones[c.bone]) << "bone " << c.bone;
        MDL::Bone* expected = c.parent < 0 ? nullptr : &posture.GetBone(size_t(c.parent));
        EXPECT_EQ(bone.Parent, expected) << "bone " << c.bone;
        // Both the Parent field and GetParent are checked, so the bone pointer and the node tree
        // link must agree.
        EXPECT_EQ(bone.GetParent(), expected) << "bone " << c.bone;
    }
}

TEST(SkelPosture, RebindingToAnotherSkeletonRelinksTheKeptBones)
{
    std::unique_ptr<MDL::Skeleton> chain(MakeSkeleton({-1, 0, 1, 2}));
    std::unique_ptr<MDL::Skeleton> star(MakeSkeleton({-1, 0}));
    SPM::TNode root;
    MDL::SkelPosture posture;
    posture.Bind(chain.get());
    // Bone 0 is hung below an outside node before the rebind, to see whether that link survives
    // it.
    posture.GetBone(0).SetParent(&root);
    // The star has two bones, so chain bones 2 and 3 are removed and bones 0 and 1 are kept and
    // relinked to the new definitions.
    ASSERT_TRUE(posture.Bind(star.get()));
    ASSERT_EQ(posture.GetBoneCount(), 2u);
    EXPECT_EQ(posture.GetBone(1).GetParent(), &posture.GetBone(0));
    EXPECT_EQ(posture.GetBone(0).GetParent(), &root) << "a root bone keeps its place below the model";
    EXPECT_EQ(posture.GetBone(1).GetFirstChild(), nullptr) << "the deleted bone 2 is unlinked";

    // Binding null empties the posture and also detaches bone 0 from root.
    ASSERT_TRUE(posture.Bind(nullptr));
    EXPECT_EQ(posture.GetBoneCount(), 0u);
    EXPECT_EQ(root.GetFirstChild(), nullptr);
}

TEST(SkelPosture, ApplySetsLocalMatricesFromKeys)
{
    std::unique_ptr<MDL::Skeleton> skeleton(MakeSkeleton({-1, 0, 1}));
    SPM::TNode root;
    // The root node sits 10 along x, which is added to every bone's world position below it.
    root.SetLocalMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {10, 0, 0}));
    MDL::SkelPosture posture;
    posture.Bind(skeleton.get());
    posture.GetBone(0).SetParent(&root);

    // Two keys for three bones: the third keeps its matrix.
    posture.Apply(Keys({{{1, 0, 0}, AboutZ(90)}, {{0, 2, 0}, SPM::Quat::GetIdentity()}}, false));
    EXPECT_TRUE(posture.GetBone(1).GetLocalMatrix().pos.IsEqualWithin({0, 2, 0}, 1e-6f));
    EXPECT_EQ(posture.GetBone(2).GetLocalMatrix().pos, SPM::V3d());
    // Parent-relative: bone 1 is turned by bone 0 and carried by the root.
    const SPM::V3d world = posture.GetBone(1).GetWorldMatrix().pos;
    // Bone 1's offset (0, 2, 0) is turned 90 degrees about Z by bone 0, then moved by bone 0's (1,
    // 0, 0) and the root's (10, 0, 0), which sum to (11, 0, 0).
    const SPM::V3d expected = SPM::V3d(0, 2, 0) * AboutZ(90).GetMatrix() + SPM::V3d(11, 0, 0);
    EXPECT_TRUE(world.IsEqualWithin(expected, 1e-5f)) << world.x << " " << world.y;
    EXPECT_FALSE(posture.GetBone(1).IgnoresParent());

    // Model space: relative to the root node, whatever the parent bones.
    posture.Apply(Keys({{{1, 0, 0}, AboutZ(90)}, {{0, 2, 0}, SPM::Quat::GetIdentity()}}, true));
    // Model space sets IgnoresParent on the bone, so bone 0's turn and offset no longer reach bone
    // 1.
    EXPECT_TRUE(posture.GetBone(1).IgnoresParent());
    // (0, 2, 0) plus only the root's (10, 0, 0) gives (10, 2, 0).
    EXPECT_TRUE(posture.GetBone(1).GetWorldMatrix().pos.IsEqualWithin({10, 2, 0}, 1e-5f));
}

// With no skeleton bound there are no bones to take the key, and Apply must not create any.
TEST(SkelPosture, ApplyWithoutBonesDoesNothing)
{
    MDL::SkelPosture posture;
    posture.Apply(Keys({{{1, 0, 0}, SPM::Quat::GetIdentity()}}, true));
    EXPECT_EQ(posture.GetBoneCount(), 0u);
}

// An element's transform: the heading kept within half a turn of the rotation's yaw.
#include "simulation/elements/Transform.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// SetYaw always makes the matrix yaw the requested value. The stored angle is first brought within
// one turn, then moved by whole turns only when it is at least half a turn from the yaw.
TEST(TransformTest, TheHeadingMovesByWholeTurnsTowardsTheYaw)
{
    struct Case
    {
        float stored;
        float yaw;
        float expectedYaw;
        float expectedStored;
    };
    const Case cases[] = {
        // 270 reads back as -90: d = -100, the heading stays.
        {10, -90, -90, 10},
        // 400 becomes 40; d = 20 - 40.
        {400, 20, 20, 40},
        // 350 against -10: d = -360, a whole turn down.
        {350, -10, -10, -10},
        // -30 becomes 330; d = 170 - 330 = -160 stays.
        {-30, 170, 170, 330},
        {0, 0, 0, 0},
    };
    for (const Case& test : cases)
    {
        LSD::Transform transform;
        transform.angle = test.stored;
        transform.SetYaw(test.yaw);
        EXPECT_NEAR(transform.GetMatrixYaw(), test.expectedYaw, 0.001f) << test.stored << " " << test.yaw;
        EXPECT_NEAR(transform.angle, test.expectedStored, 0.001f) << test.stored << " " << test.yaw;
    }
}

// SetPosition leaves the rotation rows bit-for-bit as they were. SetYaw changes only the yaw,
// keeping pitch, roll and position.
TEST(TransformTest, PositionAndAnglesEachKeepTheOther)
{
    LSD::Transform transform;
    transform.SetAngles(SPM::V3d(10, 30, 5));
    const SPM::Mtx3 rotation = transform.node.GetLocalMatrix().rot;
    transform.SetPosition(SPM::V3d(1, 2, 3));
    const SPM::Mtx4& matrix = transform.node.GetLocalMatrix();
    const auto sameRow = [](const SPM::V3d& a, const SPM::V3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    EXPECT_TRUE(sameRow(matrix.rot.right, rotation.right));
    EXPECT_TRUE(sameRow(matrix.rot.up, rotation.up));
    EXPECT_TRUE(sameRow(matrix.rot.at, rotation.at));
    EXPECT_EQ(matrix.pos.y, 2);
    transform.SetYaw(-45);
    float pitch = 0, yaw = 0, roll = 0;
    transform.node.GetLocalMatrix().rot.GetPitchYawRoll(&pitch, &yaw, &roll);
    EXPECT_NEAR(pitch, 10, 0.001f);
    EXPECT_NEAR(yaw, -45, 0.001f);
    EXPECT_NEAR(roll, 5, 0.001f);
    EXPECT_EQ(transform.node.GetLocalMatrix().pos.z, 3);
}

TEST(TransformTest, ChildrenHangInFrontAndAreLeftWithoutParentWhenItGoes)
{
    SPM::TNode first, second, grandChild;
    auto transform = std::make_unique<LSD::Transform>();
    LSD::Transform other;
    // Adding first to transform takes it away from other, and each new child goes in front of the
    // earlier ones.
    other.AddChild(first);
    transform->AddChild(first);
    transform->AddChild(second);
    grandChild.SetParent(&second);
    EXPECT_EQ(other.node.GetFirstChild(), nullptr);
    EXPECT_EQ(transform->node.GetFirstChild(), &second);
    EXPECT_EQ(second.GetNextSibling(), &first);
    (void)grandChild.GetWorldMatrix();
    transform->AddChild(second);
    EXPECT_TRUE(grandChild.IsDirty());
    // Destroying the transform clears its children's parent pointers instead of leaving them
    // dangling.
    transform.reset();
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_EQ(second.GetParent(), nullptr);
}
} // namespace

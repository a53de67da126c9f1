/*
 * Checks the tree-element base through BoxElement: GetBounds only widens the corners it is handed,
 * the view distance runs from the camera node's position to the volume centre, and a new element
 * is opaque, pickable, shadow-casting, in no cell and stamped -1 in both frame slots.
 */
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace WorldTest;

TEST(AbstractTreeElementTest, GetBoundsGrowsTheGivenCornersOnly)
{
    const BoxElement element({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});

    SPM::V3d minimum(0.0f, 0.0f, 0.0f);
    SPM::V3d maximum(10.0f, 10.0f, 10.0f);
    // Bounds that already enclose the box come back unchanged, so GetBounds merges with what it is
    // given rather than overwriting it.
    element.GetBounds(minimum, maximum);
    EXPECT_EQ(minimum, SPM::V3d(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(maximum, SPM::V3d(10.0f, 10.0f, 10.0f));

    // Starting from inverted extremes, the merge yields exactly the box's own corners.
    SPM::V3d low(1e30f, 1e30f, 1e30f);
    SPM::V3d high(-1e30f, -1e30f, -1e30f);
    element.GetBounds(low, high);
    EXPECT_EQ(low, SPM::V3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(high, SPM::V3d(4.0f, 5.0f, 6.0f));
}

TEST(AbstractTreeElementTest, ViewDistanceRunsFromTheCameraNodeToTheVolumeCentre)
{
    const BoxElement element({1.0f, 2.0f, 3.0f}, {3.0f, 4.0f, 5.0f});
    // The box centre is (2, 3, 4), halfway between its corners, so a camera there is at distance
    // 0.
    SPM::Camera atCentre = MakeCameraAt({2.0f, 3.0f, 4.0f});
    EXPECT_EQ(element.GetViewDistance(atCentre), 0.0f);
    SPM::Camera away = MakeCameraAt({2.0f, 3.0f, 14.0f});
    EXPECT_NEAR(element.GetViewDistance(away), 10.0f, 1e-3f);
}

TEST(AbstractTreeElementTest, NewElementIsOpaquePickableShadowCastingAndUnstamped)
{
    BoxElement element({1.0f, 2.0f, 3.0f}, {3.0f, 4.0f, 5.0f});
    EXPECT_FALSE(element.IsTransparent());
    EXPECT_TRUE(element.IsPickable());
    EXPECT_TRUE(element.CastsShadow());
    EXPECT_EQ(element.GetTreeCell(), nullptr);
    EXPECT_EQ(element.GetLastVisibleFrame(1), -1);
    EXPECT_EQ(element.GetLastConfirmedFrame(1), -1);
    // DrawElement reaches the Render override, which BoxElement counts.
    element.DrawElement();
    EXPECT_EQ(element.renders, 1);
}
} // namespace

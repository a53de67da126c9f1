/*
 * Checks the layout and bookkeeping of SpatialBinaryTree on a 64 x 10 x 64 root: twelve halvings
 * alternating z and x give 4096 full-height leaves one unit square, and cell indices follow 2i + 1
 * and 2i + 2 for children. Insert pushes an element to the deepest cell that holds it, Relocate
 * only climbs to the nearest ancestor that still holds a moved element, and InsertFrom pushes down
 * again from a given cell. Linking and unlinking keep per-depth counts and every ancestor's
 * descendant count in step, and destroying either side breaks the link.
 */
#include "world/SpatialBinaryTree.h"

#include "WorldTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace WorldTest;

class SpatialBinaryTreeTest : public testing::Test
{
protected:
    // 64 x 10 x 64 units: one unit per leaf in x and z.
    SpatialBinaryTree tree_{{0.0f, 0.0f, 0.0f}, {64.0f, 10.0f, 64.0f}};

    // Used after every element has left, to prove no count or element list was left behind at any
    // depth or cell.
    void ExpectAllCountsZero() const
    {
        for (int depth = 0; depth < SpatialBinaryTree::kDepthCount; ++depth)
            EXPECT_EQ(tree_.GetDepthCount(depth), 0) << "depth " << depth;
        for (int i = 0; i < SpatialBinaryTree::kCellCount; ++i)
        {
            ASSERT_EQ(tree_.GetCell(i).descendantCount, 0) << "cell " << i;
            ASSERT_TRUE(tree_.GetCell(i).elements.empty()) << "cell " << i;
        }
    }
};

TEST_F(SpatialBinaryTreeTest, LeavesTileTheGridInXAndZAndSpanTheFullHeight)
{
    std::set<std::pair<float, float>> columns;
    for (int i = SpatialBinaryTree::kFirstLeaf; i < SpatialBinaryTree::kCellCount; ++i)
    {
        const TreeCell& leaf = tree_.GetCell(i);
        ASSERT_EQ(leaf.depth, 12);
        // Six halvings per axis: 64 / 2^6 = 1 unit in x and z, while y is never split and stays
        // 10.
        ASSERT_EQ(leaf.box.GetSize(), SPM::V3d(1.0f, 10.0f, 1.0f)) << "leaf " << i;
        ASSERT_EQ(leaf.box.GetCenter().y, 5.0f);
        columns.emplace(leaf.box.GetCenter().x, leaf.box.GetCenter().z);
    }
    // 4096 distinct centres, 64 x 64, show the leaves neither overlap nor leave gaps.
    EXPECT_EQ(columns.size(), 4096u);
    EXPECT_EQ(tree_.GetCell(0).box.GetSize(), SPM::V3d(64.0f, 10.0f, 64.0f));
}

TEST_F(SpatialBinaryTreeTest, SplitsAlternateZThenXWithTheLowerHalfFirst)
{
    // (cell, expected centre, expected size)
    const std::vector<std::tuple<int, SPM::V3d, SPM::V3d>> cases = {
        {1, {32.0f, 5.0f, 16.0f}, {64.0f, 10.0f, 32.0f}}, {2, {32.0f, 5.0f, 48.0f}, {64.0f, 10.0f, 32.0f}},
        {3, {16.0f, 5.0f, 16.0f}, {32.0f, 10.0f, 32.0f}}, {6, {48.0f, 5.0f, 48.0f}, {32.0f, 10.0f, 32.0f}},
        {7, {16.0f, 5.0f, 8.0f}, {32.0f, 10.0f, 16.0f}},
    };
    for (const auto& [index, center, size] : cases)
    {
        EXPECT_EQ(tree_.GetCell(index).box.GetCenter(), center) << "cell " << index;
        EXPECT_EQ(tree_.GetCell(index).box.GetSize(), size) << "cell " << index;
    }
}

TEST_F(SpatialBinaryTreeTest, LinkAndUnlinkKeepEveryCountInStep)
{
    // The box spans 10.2 to 10.8 and 20.2 to 20.8, inside the single leaf centred at (10.5, 20.5).
    BoxElement element({10.2f, 1.0f, 20.2f}, {10.8f, 2.0f, 20.8f});
    tree_.Insert(element);

    ASSERT_NE(element.GetTreeCell(), nullptr);
    EXPECT_TRUE(SpatialBinaryTree::IsLeaf(tree_.IndexOf(*element.GetTreeCell())));
    EXPECT_EQ(element.GetTreeCell()->box.GetCenter(), SPM::V3d(10.5f, 5.0f, 20.5f));
    EXPECT_EQ(tree_.GetCell(0).descendantCount, 1);
    EXPECT_EQ(tree_.GetDepthCount(12), 1);
    // A sum of 12 matches one count in each of the 12 cells above the leaf, depths 0 to 11.
    int ancestors = 0;
    for (int i = 0; i < SpatialBinaryTree::kCellCount; ++i)
        ancestors += tree_.GetCell(i).descendantCount;
    EXPECT_EQ(ancestors, 12);

    // Linking to the same cell twice changes nothing.
    tree_.LinkElement(*element.GetTreeCell(), element);
    EXPECT_EQ(tree_.GetDepthCount(12), 1);

    // Unlinking also clears the element's cell pointer.
    tree_.UnlinkElement(element, *element.GetTreeCell());
    EXPECT_EQ(element.GetTreeCell(), nullptr);
    ExpectAllCountsZero();

    // Unlinking from a cell the element is not in does nothing.
    tree_.LinkElement(tree_.GetCell(5), element);
    tree_.UnlinkElement(element, tree_.GetCell(6));
    EXPECT_EQ(element.GetTreeCell(), &tree_.GetCell(5));
    // LeaveTree unlinks from whichever cell the element is in.
    element.LeaveTree();
    ExpectAllCountsZero();
}

TEST_F(SpatialBinaryTreeTest, DestroyedElementLeavesTheTree)
{
    auto element = std::make_unique<BoxElement>(SPM::V3d(1.2f, 1.0f, 1.2f), SPM::V3d(1.8f, 2.0f, 1.8f));
    tree_.Insert(*element);
    // Destroying a linked element removes it from the tree.
    element.reset();
    ExpectAllCountsZero();
}

TEST_F(SpatialBinaryTreeTest, ElementOnASplitPlaneStaysAboveIt)
{
    // The box spans z 31.5 to 32.5, across the root's split at 32, so no child holds it.
    BoxElement onRootPlane({10.0f, 1.0f, 31.5f}, {11.0f, 2.0f, 32.5f});
    tree_.Insert(onRootPlane);
    EXPECT_EQ(DepthOf(onRootPlane), 0);

    // Cells 1 and 2 split at x = 32.
    BoxElement onDepthOnePlane({31.5f, 1.0f, 10.0f}, {32.5f, 2.0f, 11.0f});
    tree_.Insert(onDepthOnePlane);
    EXPECT_EQ(onDepthOnePlane.GetTreeCell(), &tree_.GetCell(1));
}

TEST_F(SpatialBinaryTreeTest, ElementTouchingAPlaneFromBelowGoesToTheLowerChild)
{
    // A maximum exactly on the plane at z = 32 still counts as below it.
    BoxElement element({10.0f, 1.0f, 31.0f}, {11.0f, 2.0f, 32.0f});
    tree_.Insert(element);
    EXPECT_EQ(DepthOf(element), 12);
    EXPECT_LT(element.GetTreeCell()->box.GetCenter().z, 32.0f);
}

TEST_F(SpatialBinaryTreeTest, ElementOutsideTheRootIsReportedOnceAndKeptAtTheRoot)
{
    ZephTest::LogCapture log(SYS::Warning);
    BoxElement outside({70.0f, 1.0f, 10.0f}, {72.0f, 3.0f, 12.0f});
    tree_.Insert(outside);
    ASSERT_EQ(log.lines.size(), 1u);
    // The logged centre is the box midpoint and 1.73 is the half-diagonal of its 2 x 2 x 2 extent,
    // the square root of 3.
    EXPECT_NE(log.lines[0].find("[Warning (0)] [Octree] Very slow, elt outside root (71.00 2.00 11.00 r 1.73). "
                                "Added at root."),
              std::string::npos)
        << log.lines[0];
    EXPECT_EQ(DepthOf(outside), 0);
    EXPECT_EQ(tree_.GetCell(0).elements.size(), 1u);
    EXPECT_EQ(tree_.GetDepthCount(0), 1);

    // An element already at the root has nowhere higher to go, so Relocate returns 0 without a
    // second warning.
    EXPECT_EQ(tree_.Relocate(outside), 0);
    EXPECT_EQ(DepthOf(outside), 0);
    EXPECT_EQ(log.lines.size(), 1u);

    // Once the root holds it again, a push down from the root finds its leaf.
    outside.MoveTo({5.2f, 1.0f, 5.2f}, {5.8f, 2.0f, 5.8f});
    // A push down from the root takes the element out of depth 0 and into its leaf.
    EXPECT_TRUE(tree_.InsertFrom(0, outside));
    EXPECT_EQ(DepthOf(outside), 12);
    EXPECT_EQ(tree_.GetDepthCount(0), 0);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SpatialBinaryTreeTest, RelocateMovesUpToTheNearestContainingCellOnly)
{
    BoxElement element({10.2f, 1.0f, 10.2f}, {10.8f, 2.0f, 10.8f});
    tree_.Insert(element);
    const int leaf = tree_.IndexOf(*element.GetTreeCell());

    // Still inside its leaf: nothing moves.
    element.MoveTo({10.1f, 1.0f, 10.1f}, {10.9f, 2.0f, 10.9f});
    // The moved box stays within 10 to 11 in x and z, so the leaf still holds it.
    EXPECT_EQ(tree_.Relocate(element), leaf);

    // Now across x = 11: only the leaves' parent, split at x = 11, holds it.
    element.MoveTo({10.6f, 1.0f, 10.2f}, {11.4f, 2.0f, 10.8f});
    const int moved = tree_.Relocate(element);
    // Ancestors have smaller indices than their descendants.
    EXPECT_LT(moved, leaf);
    EXPECT_EQ(element.GetTreeCell(), &tree_.GetCell(moved));
    EXPECT_EQ(tree_.GetCell(moved).depth, 11);
    EXPECT_EQ(tree_.GetDepthCount(12), 0);
    EXPECT_EQ(tree_.GetCell(0).descendantCount, 1);

    // Back in one leaf: relocation leaves it up there, a push down brings it home.
    element.MoveTo({10.2f, 1.0f, 10.2f}, {10.8f, 2.0f, 10.8f});
    // Relocate only climbs, so the element stays at depth 11 until InsertFrom pushes it down.
    EXPECT_EQ(tree_.Relocate(element), moved);
    EXPECT_TRUE(tree_.InsertFrom(moved, element));
    EXPECT_EQ(tree_.IndexOf(*element.GetTreeCell()), leaf);
}

TEST_F(SpatialBinaryTreeTest, TraverseVisitsInPreOrderAndPrunesOnFalse)
{
    std::vector<int> visited;
    tree_.Traverse(0,
                   [&](TreeCell& cell)
                   {
                       visited.push_back(tree_.IndexOf(cell));
                       // The callback's result decides whether the children are visited: cells 3
                       // and 4 are at depth 2 and cell 2 is refused, so the walk stops at 0, 1, 3,
                       // 4, 2.
                       return cell.depth < 2 && tree_.IndexOf(cell) != 2;
                   });
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 3, 4, 2}));
}

TEST(SpatialBinaryTreeLifetimeTest, DestroyingTheTreeReleasesItsElementsAsSeenThisFrame)
{
    SetFrame(40);
    BoxElement element({1.2f, 1.0f, 1.2f}, {1.8f, 2.0f, 1.8f});
    {
        SpatialBinaryTree tree({0.0f, 0.0f, 0.0f}, {64.0f, 10.0f, 64.0f});
        // The tree goes out of scope with the element still linked.
        tree.Insert(element);
    }
    EXPECT_EQ(element.GetTreeCell(), nullptr);
    // Leaving on the tree's destruction stamps slot 0 as visible at the current frame, but not as
    // confirmed.
    EXPECT_EQ(element.GetLastVisibleFrame(0), 40);
    EXPECT_EQ(element.GetLastVisibleFrame(1), -1);
    EXPECT_EQ(element.GetLastConfirmedFrame(0), -1);
}
} // namespace

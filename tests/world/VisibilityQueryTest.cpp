/*
 * Checks VisibilityQuery over a SpatialBinaryTree: Classify marks each cell against the frustum in
 * the query's slot, then Execute gathers the elements of cells inside without testing them and
 * tests those of cut cells. A positive test is reused for a period of 10 to 17 frames taken from
 * the element's address, with a never-confirmed element also counted as cached early on. Two
 * queries on separate slots keep separate cell states and stamps, CollectTransparent orders
 * transparent elements from the camera, and without caching the result must equal a plain test of
 * every element.
 */
#include "world/VisibilityQuery.h"

#include "WorldTestSupport.h"
#include "math/CLN/VisibilityTester.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace WorldTest;
using Query = WLD::Detail::VisibilityQuery<WLD::WLD2Traits>;

class VisibilityQueryTest : public testing::Test
{
protected:
    VisibilityQueryTest()
    {
        SetFrame(100);
        query_.SetTree(&tree_);
    }

    // Classify must come before Execute so the element pass sees the new frustum's cell states.
    void Run(Query& query, const CLN::Frustum& frustum)
    {
        query.GetFrustum() = frustum;
        query.Classify();
        query.Execute();
    }
    // elements_ owns the elements; declared last in the fixture, they are destroyed before the
    // tree and leave it as they go.
    BoxElement& Add(const SPM::V3d& minimum, const SPM::V3d& maximum)
    {
        elements_.push_back(std::make_unique<BoxElement>(minimum, maximum));
        tree_.Insert(*elements_.back());
        return *elements_.back();
    }
    bool IsVisible(const Query& query, const TreeElement& element) const
    {
        for (const TreeElement* visible : query.GetVisibleElements())
        {
            if (visible == &element)
                return true;
        }
        return false;
    }

    SpatialBinaryTree tree_{{0.0f, 0.0f, 0.0f}, {64.0f, 10.0f, 64.0f}};
    Query query_;
    std::vector<std::unique_ptr<BoxElement>> elements_;
};

const CLN::Frustum kLowerCorner = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {20.0f, 10.0f, 20.0f});
const CLN::Frustum kFarCorner = MakeBoxFrustum({40.0f, 0.0f, 40.0f}, {64.0f, 10.0f, 64.0f});
// One unit past the root on every side, so the root itself is classified inside.
const CLN::Frustum kEverything = MakeBoxFrustum({-1.0f, -1.0f, -1.0f}, {65.0f, 11.0f, 65.0f});

TEST_F(VisibilityQueryTest, CachePeriodIsTenToSeventeenFramesFromTheAddress)
{
    for (int i = 0; i < 64; ++i)
    {
        BoxElement& element = Add({1.2f, 1.0f, 1.2f}, {1.8f, 2.0f, 1.8f});
        const auto address = reinterpret_cast<std::uintptr_t>(static_cast<TreeElement*>(&element));
        // For example an address of 0x1008 gives 0x201 % 8 = 1, a period of 11.
        EXPECT_EQ(Query::CachePeriod(element), 10u + (address >> 3) % 8u);
        EXPECT_GE(Query::CachePeriod(element), 10u);
        EXPECT_LE(Query::CachePeriod(element), 17u);
    }
}

TEST_F(VisibilityQueryTest, PositiveTestIsReusedForOnePeriodEvenOutOfView)
{
    // A box straddling the frustum's side keeps its cells intersecting, so the element is tested.
    const CLN::Frustum cut = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {10.5f, 10.0f, 10.5f});
    BoxElement& element = Add({10.2f, 1.0f, 10.2f}, {10.8f, 2.0f, 10.8f});
    const std::int32_t period = static_cast<std::int32_t>(Query::CachePeriod(element));

    Run(query_, cut);
    EXPECT_EQ(query_.GetElementsTested(), 1);
    EXPECT_EQ(query_.GetVisibleCount(), 1);
    EXPECT_EQ(element.GetLastConfirmedFrame(0), 100);

    // The frustum moves away from the element; the cells keep their last classification.
    query_.GetFrustum() = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 8.0f});
    for (std::int32_t frame = 101; frame < 100 + period; ++frame)
    {
        SetFrame(frame);
        query_.Execute();
        ASSERT_EQ(query_.GetElementsTested(), 0) << frame;
        ASSERT_EQ(query_.GetElementsFromCache(), 1) << frame;
        EXPECT_EQ(element.GetLastVisibleFrame(0), frame);
        // Reuse refreshes the visible stamp but keeps the confirmed stamp at the frame of the real
        // test.
        EXPECT_EQ(element.GetLastConfirmedFrame(0), 100);
    }

    // The period is over: the element is tested again and dropped...
    SetFrame(100 + period);
    query_.Execute();
    EXPECT_EQ(query_.GetElementsTested(), 1);
    EXPECT_EQ(query_.GetVisibleCount(), 0);

    // ...and an invisible element is tested again at the very next run.
    SetFrame(101 + period);
    query_.Execute();
    EXPECT_EQ(query_.GetElementsTested(), 1);
}

TEST_F(VisibilityQueryTest, WithoutCachingEveryElementOfACutCellIsTestedEachRun)
{
    const CLN::Frustum cut = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {10.5f, 10.0f, 10.5f});
    Add({10.2f, 1.0f, 10.2f}, {10.8f, 2.0f, 10.8f});
    // With caching off, every element of a cut cell is tested on every Execute.
    query_.SetCaching(false);
    for (std::int32_t frame = 100; frame < 103; ++frame)
    {
        SetFrame(frame);
        Run(query_, cut);
        EXPECT_EQ(query_.GetElementsTested(), 1);
        EXPECT_EQ(query_.GetElementsFromCache(), 0);
        EXPECT_EQ(query_.GetVisibleCount(), 1);
    }
}

TEST_F(VisibilityQueryTest, NewElementIsTakenFromTheCacheOnlyBeforeFrameSixteen)
{
    const CLN::Frustum cut = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {10.5f, 10.0f, 10.5f});
    Add({10.2f, 1.0f, 10.2f}, {10.8f, 2.0f, 10.8f});
    // From the unstamped -1, frame 8 is 9 frames on, inside every period of 10 to 17, so the new
    // element is taken as cached.
    SetFrame(8);
    Run(query_, cut);
    EXPECT_EQ(query_.GetElementsTested(), 0);
    EXPECT_EQ(query_.GetElementsFromCache(), 1);

    // Taken from the cache is not confirmed: from frame 16 on, both are tested.
    Add({10.2f, 1.0f, 10.2f}, {10.8f, 2.0f, 10.8f});
    // Frame 16 is 17 frames past -1, outside every period; the first element's cached result at
    // frame 8 did not confirm it, so it is tested too.
    SetFrame(16);
    Run(query_, cut);
    EXPECT_EQ(query_.GetElementsTested(), 2);
    EXPECT_EQ(query_.GetElementsFromCache(), 0);
}

TEST_F(VisibilityQueryTest, CellInsideYieldsItsSubtreeWithoutTests)
{
    // The middle box spans several leaves and sits higher, but still inside the frustum.
    BoxElement& near = Add({1.2f, 1.0f, 1.2f}, {1.8f, 2.0f, 1.8f});
    BoxElement& middle = Add({5.0f, 1.0f, 5.0f}, {9.0f, 2.0f, 9.0f});
    BoxElement& far = Add({50.2f, 1.0f, 50.2f}, {50.8f, 2.0f, 50.8f});

    Run(query_, kLowerCorner);
    EXPECT_EQ(query_.GetElementsTested(), 0);
    EXPECT_EQ(query_.GetElementsFromCache(), 0);
    EXPECT_TRUE(IsVisible(query_, near));
    EXPECT_TRUE(IsVisible(query_, middle));
    EXPECT_FALSE(IsVisible(query_, far));
    EXPECT_EQ(near.GetLastVisibleFrame(0), 100);
    // Elements yielded from a cell inside are stamped visible but not confirmed.
    EXPECT_EQ(near.GetLastConfirmedFrame(0), -1);
    // Empty subtrees are never classified.
    EXPECT_LT(query_.GetCellsClassified(), 40);
}

TEST_F(VisibilityQueryTest, RootInsideTheFrustumYieldsEvenAnElementOutsideTheBounds)
{
    // This element lies outside the root bounds, so it is kept at the root.
    BoxElement& outside = Add({70.0f, 1.0f, 10.0f}, {72.0f, 3.0f, 12.0f});
    Run(query_, kEverything);
    // Only the root is classified: being inside, its whole subtree is yielded.
    EXPECT_EQ(query_.GetCellsClassified(), 1);
    EXPECT_EQ(query_.GetElementsTested(), 0);
    EXPECT_TRUE(IsVisible(query_, outside));

    // A frustum cutting the root tests it (and finds it invisible).
    SetFrame(200);
    // Now the root is cut, so its own element is tested against the frustum.
    Run(query_, kLowerCorner);
    EXPECT_EQ(query_.GetElementsTested(), 1);
    EXPECT_EQ(query_.GetVisibleCount(), 0);
}

TEST_F(VisibilityQueryTest, TwoSlotsKeepSeparateCellStatesAndStamps)
{
    BoxElement& near = Add({1.2f, 1.0f, 1.2f}, {1.8f, 2.0f, 1.8f});
    BoxElement& far = Add({50.2f, 1.0f, 50.2f}, {50.8f, 2.0f, 50.8f});
    // The second query works on slot 1 of the same tree.
    Query second;
    second.SetTree(&tree_);
    second.SetSlot(1);

    // Both classifications first, then both element passes, as the world does.
    query_.GetFrustum() = kLowerCorner;
    query_.Classify();
    second.GetFrustum() = kFarCorner;
    second.Classify();
    query_.Execute();
    second.Execute();

    EXPECT_EQ(query_.GetVisibleElements(), (WLD::Detail::TreeElementList{&near}));
    EXPECT_EQ(second.GetVisibleElements(), (WLD::Detail::TreeElementList{&far}));
    EXPECT_EQ(near.GetLastVisibleFrame(0), 100);
    EXPECT_EQ(near.GetLastVisibleFrame(1), -1);
    EXPECT_EQ(far.GetLastVisibleFrame(1), 100);
    EXPECT_EQ(far.GetLastVisibleFrame(0), -1);
}

TEST_F(VisibilityQueryTest, TransparentElementsComeFarthestFirst)
{
    // Camera at x = 0: the transparent boxes at 60, 30, 15 and 5 give the expected order 2, 0, 3,
    // 1.
    const float spots[] = {30.0f, 5.0f, 60.0f, 15.0f};
    std::vector<BoxElement*> transparent;
    for (float x : spots)
    {
        elements_.push_back(
            std::make_unique<BoxElement>(SPM::V3d(x, 1.0f, 1.2f), SPM::V3d(x + 0.5f, 2.0f, 1.8f), true));
        tree_.Insert(*elements_.back());
        transparent.push_back(elements_.back().get());
    }
    // The opaque box at 40 is visible, making five, but is left out of the transparent list.
    Add({40.0f, 1.0f, 1.2f}, {40.5f, 2.0f, 1.8f});

    Run(query_, kEverything);
    ASSERT_EQ(query_.GetVisibleCount(), 5);
    SPM::Camera camera = MakeCameraAt({0.0f, 1.5f, 1.5f});
    query_.CollectTransparent(camera);
    EXPECT_EQ(query_.GetTransparentElements(),
              (WLD::Detail::TreeElementList{transparent[2], transparent[0], transparent[3], transparent[1]}));
}
// Cells pass the planes that cut them down to what they hold; without the cache the query must
// still keep exactly the elements a plain test of every element keeps, whatever the frustum.
TEST_F(VisibilityQueryTest, WithoutCachingTheVisibleSetIsThePlainTestsSet)
{
    // A fixed seed keeps the 400 boxes the same on every run.
    std::mt19937 random(3u);
    std::uniform_real_distribution<float> ground(0.5f, 63.0f);
    std::uniform_real_distribution<float> size(0.1f, 3.0f);
    for (int i = 0; i < 400; ++i)
    {
        const SPM::V3d low(ground(random), size(random), ground(random));
        Add(low, low + SPM::V3d(size(random), size(random), size(random)));
    }
    // One element lies outside the root and stays there.
    Add({70.0f, 1.0f, 55.0f}, {72.0f, 2.0f, 58.0f});
    query_.SetCaching(false);

    const std::vector<std::pair<SPM::V3d, SPM::V3d>> views = {
        {{0.0f, 0.0f, 0.0f}, {20.0f, 10.0f, 20.0f}}, {{10.3f, 0.0f, 5.7f}, {33.1f, 2.5f, 41.9f}},
        {{31.9f, 0.0f, 0.0f}, {32.1f, 10.0f, 64.0f}}, {{50.0f, 1.0f, 50.0f}, {66.0f, 3.0f, 66.0f}},
        {{-5.0f, -1.0f, -5.0f}, {70.0f, 11.0f, 70.0f}}};
    for (const auto& [low, high] : views)
    {
        const CLN::Frustum frustum = MakeBoxFrustum(low, high);
        Run(query_, frustum);
        std::vector<const TreeElement*> expected;
        for (const auto& element : elements_)
        {
            // Expected is every element the frustum does not reject, including partly covered
            // ones.
            if (CLN::ClassifyVolume(frustum, element->GetBoundingVolume()) != CLN::kOutside)
                expected.push_back(element.get());
        }
        std::vector<const TreeElement*> found(query_.GetVisibleElements().begin(), query_.GetVisibleElements().end());
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "view from " << low.x << " " << low.z << " to " << high.x << " " << high.z;
    }
}
} // namespace

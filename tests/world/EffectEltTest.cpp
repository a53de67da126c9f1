/*
 * Drives EffectElt over the fake effect base: an effect enters its creator's SpatialBinaryTree
 * only once its state says it has started, follows its sphere to the deepest cell that holds it,
 * leaves on Finish, stamps slot 0 on Render, and reports out of view only when its flags allow it
 * and its cell was classified outside. The fixture sets frame 50, binds the creator to a 64 x 10 x
 * 64 tree and gives the effect a sphere of radius 0.25 that fits in one 1 x 10 x 1 leaf.
 */
#include "world/EffectElt.h"

#include "FakeEffects.h"
#include "WorldTestSupport.h"
#include "world/VisibilityQuery.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using namespace WorldTest;
using Effect = WLD::Detail::EffectElt<WLD::WLD2Traits>;
using Creator = WLD::Detail::EffectCreator<WLD::WLD2Traits>;

class EffectEltTest : public testing::Test
{
protected:
    EffectEltTest()
    {
        SetFrame(50);
        creator_.SetWorld(&tree_);
        effect_.sphere.Set({10.5f, 1.5f, 10.5f}, 0.25f);
    }

    // The callbacks and the matrix are null; success is decided by definition_.valid in the fake.
    bool Init() { return effect_.Init(&definition_, nullptr, 0, nullptr, 0, nullptr); }

    SpatialBinaryTree tree_{{0.0f, 0.0f, 0.0f}, {64.0f, 10.0f, 64.0f}};
    Creator creator_;
    VFX_EffectDefinition definition_;
    // Declared after creator_, so the creator it is bound to is already constructed.
    Effect effect_{&creator_};
};

TEST_F(EffectEltTest, StartsOutOfTheTreeTransparentWithoutShadowAndUnstamped)
{
    EXPECT_EQ(effect_.GetCell(), nullptr);
    EXPECT_TRUE(effect_.IsTransparent());
    EXPECT_TRUE(effect_.IsPickable());
    EXPECT_FALSE(effect_.CastsShadow());
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ(effect_.GetLastVisibleFrame(slot), -1);
        EXPECT_EQ(effect_.GetLastConfirmedFrame(slot), -1);
    }
    EXPECT_EQ(&effect_.GetBoundingVolume(), effect_.GetBoundingSphere());
    EXPECT_EQ(effect_.GetCreator(), &creator_);
}

TEST_F(EffectEltTest, IsPlacedOnlyOnceStarted)
{
    ASSERT_TRUE(Init());
    // Init left the state at stateAfterInit, 0, so nothing is placed yet.
    EXPECT_EQ(effect_.GetCell(), nullptr);

    // State 1 counts as started; depth 12 is the leaf level.
    effect_.state = 1;
    effect_.UpdatePlacement();
    ASSERT_NE(effect_.GetCell(), nullptr);
    EXPECT_EQ(DepthOf(effect_), 12);

    // Moving follows the effect down to the deepest cell that holds it.
    effect_.sphere.Set({40.5f, 1.5f, 40.5f}, 0.25f);
    effect_.UpdatePlacement();
    EXPECT_EQ(effect_.GetCell()->box.GetCenter(), SPM::V3d(40.5f, 5.0f, 40.5f));
    EXPECT_EQ(tree_.GetDepthCount(12), 1);
    // One element at depth 12 and a root count of 1 show the old leaf link was replaced, not added
    // to.
    EXPECT_EQ(tree_.GetCell(0).descendantCount, 1);

    // Finish unlinks the effect and still reaches the base Finish, counted once.
    effect_.Finish();
    EXPECT_EQ(effect_.GetCell(), nullptr);
    EXPECT_EQ(effect_.finishes, 1);
    EXPECT_EQ(tree_.GetCell(0).descendantCount, 0);
}

TEST_F(EffectEltTest, InitPlacesAnEffectThatStartsPlayingAndSkipsAFailedOne)
{
    effect_.stateAfterInit = 1;
    ASSERT_TRUE(Init());
    EXPECT_NE(effect_.GetCell(), nullptr);
    effect_.Finish();

    // An invalid definition makes the fake return false and set state 2, so the effect stays out
    // of the tree.
    definition_.valid = false;
    EXPECT_FALSE(Init());
    EXPECT_EQ(effect_.GetCell(), nullptr);
}

TEST_F(EffectEltTest, WithoutATreeNothingIsPlaced)
{
    creator_.SetWorld(nullptr);
    effect_.state = 1;
    effect_.UpdatePlacement();
    EXPECT_EQ(effect_.GetCell(), nullptr);
}

TEST_F(EffectEltTest, RenderStampsTheCameraSlotAndDrawsOnlyLiveStates)
{
    // States 1, 3 and 4 draw, 0 and 2 do not; every state still stamps both frames of slot 0 and
    // leaves slot 1 at -1.
    const int drawn[] = {0, 1, 0, 1, 1};
    for (int state = 0; state < 5; ++state)
    {
        SetFrame(60 + state);
        effect_.state = state;
        effect_.renders = 0;
        effect_.Render();
        EXPECT_EQ(effect_.renders, drawn[state]) << "state " << state;
        EXPECT_EQ(effect_.GetLastVisibleFrame(0), 60 + state);
        EXPECT_EQ(effect_.GetLastConfirmedFrame(0), 60 + state);
        EXPECT_EQ(effect_.GetLastConfirmedFrame(1), -1);
    }
}

TEST_F(EffectEltTest, IsOutOfViewOnlyWhenSkippableAndItsCellIsOutside)
{
    EXPECT_TRUE(effect_.IsInView());
    // Flag 1 alone is not enough while the effect is in no cell.
    effect_.flags = 1;
    EXPECT_TRUE(effect_.IsInView());

    effect_.state = 1;
    effect_.UpdatePlacement();
    WLD::Detail::VisibilityQuery<WLD::WLD2Traits> query;
    query.SetTree(&tree_);
    // The frustum covers x and z from 30 to 64, away from the effect at 10.5, so its cell is
    // classified outside.
    query.GetFrustum() = MakeBoxFrustum({30.0f, 0.0f, 30.0f}, {64.0f, 10.0f, 64.0f});
    query.Classify();
    EXPECT_FALSE(effect_.IsInView());

    // A later pass that finds an ancestor inside does not refine the cell's own stale state.
    effect_.GetCell()->frustumStates[0] = TreeCell::Outside;
    query.GetFrustum() = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {40.0f, 10.0f, 40.0f});
    query.Classify();
    EXPECT_TRUE(effect_.IsInView());

    effect_.flags = 0;
    EXPECT_TRUE(effect_.IsInView());
}

TEST(EffectCreatorTest, CreatesWorldEffectsBoundToItself)
{
    Creator creator;
    VFX_EffectElt* created = creator.Create();
    // Create hands back a base pointer that the caller owns and deletes through the virtual
    // destructor.
    auto* effect = dynamic_cast<Effect*>(created);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetCreator(), &creator);
    delete created;
}

} // namespace

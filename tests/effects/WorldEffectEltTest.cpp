/*
 * Tests effects that live in the world's spatial tree. SetUp sets the frame, binds the creator to
 * the tree, has the handler pool one element from that creator, and writes the one-flow effect
 * "small". The tests check where a played effect is placed in the tree and how it follows moves,
 * that release takes it out, that it is placed only once started and while the creator has a
 * world, the per-camera frame stamps of Render, skipping of updates out of view, and the binding
 * of created effects to their creator.
 */
#include "EffectTestSupport.h"
#include "effects/ComponentElt.h"
#include "world/EffectElt.h"
#include "world/VisibilityQuery.h"
#include "world/WLD2Traits.h"
#include "world/WorldTestSupport.h"

namespace
{
using namespace WorldTest;
using EffectTest::EffectFiles;

using Effect = WLD::Detail::EffectElt<WLD::WLD2Traits>;
using Creator = WLD::Detail::EffectCreator<WLD::WLD2Traits>;

// A world effect of one small flow, pooled by the real handler.
class WorldEffectEltTest : public EffectFiles
{
protected:
    void SetUp() override
    {
        EffectFiles::SetUp();
        SetFrame(50);
        creator_.SetWorld(&tree_);
        // A pool of one: each Play uses that element, and the creator test finds exactly one free.
        VFX_EffectHandler::Get().CreateEffectPool(&creator_, 1);
        // A 10000 ms particle life keeps the effect alive for the whole test.
        WriteEffect("small", "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 1\nparticleLife = 10000\n"
                             "[Flow0/SizeDef]\nstartSize = 0.25 0.25\n");
        definition_ = handler().GetDefinition("small");
        ASSERT_NE(definition_, nullptr);
    }

    static SPM::Mtx4 At(float x, float y, float z) { return SPM::Mtx4(SPM::Mtx3::GetIdentity(), {x, y, z}); }
    Effect& Play(const SPM::Mtx4& at)
    {
        VFX_EffectElt* element = definition_->Play(&at);
        EXPECT_NE(element, nullptr);
        // A reference cast throws if the handler gave anything other than a world effect.
        return dynamic_cast<Effect&>(*element);
    }

    SpatialBinaryTree tree_{{0.0f, 0.0f, 0.0f}, {64.0f, 10.0f, 64.0f}};
    Creator creator_;
    VFX_EffectDefinition* definition_ = nullptr;
};

TEST_F(WorldEffectEltTest, APlayedEffectIsPlacedInTheDeepestCellAndFollowsItsMoves)
{
    Effect& effect = Play(At(10.5f, 1.5f, 10.5f));
    EXPECT_TRUE(effect.IsTransparent());
    EXPECT_FALSE(effect.CastsShadow());
    EXPECT_EQ(&effect.GetBoundingVolume(), effect.GetBoundingSphere());
    ASSERT_NE(effect.GetTreeCell(), nullptr);
    EXPECT_EQ(DepthOf(effect), 12);

    effect.SetTransform(At(40.5f, 1.5f, 40.5f));
    EXPECT_EQ(effect.GetTreeCell()->box.GetCenter(), SPM::V3d(40.5f, 5.0f, 40.5f));
    // Moving the node alone does not move the tree cell; the handler's Update below places it
    // again.
    effect.node.SetLocalMatrix(At(10.5f, 1.5f, 10.5f));
    VFX_EffectHandler::Get().Update(16);
    EXPECT_EQ(effect.GetTreeCell()->box.GetCenter(), SPM::V3d(10.5f, 5.0f, 10.5f)) << "the handler's update moves it";
    // Cell 0's count of descendants holds the single effect once, after the move as before it.
    EXPECT_EQ(tree_.GetCell(0).descendantCount, 1);

    VFX_EffectHandler::Get().ReleaseEffect(effect.id);
    EXPECT_EQ(effect.GetTreeCell(), nullptr) << "finished effects leave the tree";
    EXPECT_EQ(tree_.GetCell(0).descendantCount, 0);
}

TEST_F(WorldEffectEltTest, AnInitialisedEffectIsPlacedOnlyOnceStartedAndNeverWithoutATree)
{
    // Acquired and initialised directly, never started, so SetTransform must not place it yet.
    auto& effect = dynamic_cast<Effect&>(*VFX_EffectHandler::Get().AcquireElement());
    ASSERT_TRUE(effect.Init(definition_, nullptr, 0, nullptr, 0, nullptr));
    effect.SetTransform(At(10.5f, 1.5f, 10.5f));
    EXPECT_EQ(effect.GetTreeCell(), nullptr);
    // Started with no world bound to the creator, it still gets no cell.
    creator_.SetWorld(nullptr);
    effect.Start(nullptr);
    EXPECT_EQ(effect.GetTreeCell(), nullptr);
    creator_.SetWorld(&tree_);
    // With the world back, the next transform places the started effect.
    effect.SetTransform(At(11.5f, 1.5f, 10.5f));
    EXPECT_NE(effect.GetTreeCell(), nullptr);
    // Handed back so the pool of one is whole again for TearDown.
    VFX_EffectHandler::Get().ReleaseElement(&effect);
}

TEST_F(WorldEffectEltTest, RenderStampsTheCameraSlotInEveryState)
{
    Effect& effect = Play(At(10.5f, 1.5f, 10.5f));
    SetFrame(60);
    effect.Render();
    EXPECT_EQ(effect.GetLastVisibleFrame(0), 60);
    EXPECT_EQ(effect.GetLastConfirmedFrame(0), 60);
    // Only the camera slot used by Render is stamped; slot 1 keeps -1.
    EXPECT_EQ(effect.GetLastConfirmedFrame(1), -1);
    effect.Stop(true);
    SetFrame(61);
    effect.Render();
    // A stopped effect is still stamped on render.
    EXPECT_EQ(effect.GetLastConfirmedFrame(0), 61) << "stopped at once";
}

TEST_F(WorldEffectEltTest, IsOutOfViewOnlyWhenSkippableAndItsCellIsOutside)
{
    Effect& effect = Play(At(10.5f, 1.5f, 10.5f));
    ASSERT_TRUE(effect.GetFlags() & VFX_EffectElt::kSkipOutOfView);
    WLD::Detail::VisibilityQuery<WLD::WLD2Traits> query;
    query.SetTree(&tree_);
    // The frustum covers only x and z from 30 to 64, which leaves out the effect at 10.5.
    query.GetFrustum() = MakeBoxFrustum({30.0f, 0.0f, 30.0f}, {64.0f, 10.0f, 64.0f});
    query.Classify();
    EXPECT_FALSE(effect.IsInView());
    const int32_t time = effect.GetComponents().front()->time;
    VFX_EffectHandler::Get().Update(16);
    // Out of view and skippable, the handler's Update leaves its component's time unchanged.
    EXPECT_EQ(effect.GetComponents().front()->time, time) << "not advanced out of view";

    query.GetFrustum() = MakeBoxFrustum({0.0f, 0.0f, 0.0f}, {40.0f, 10.0f, 40.0f});
    query.Classify();
    EXPECT_TRUE(effect.IsInView());
    // With no flags, kSkipOutOfView is gone, and the effect counts as in view even when the
    // frustum excludes it.
    effect.flags = 0;
    query.GetFrustum() = MakeBoxFrustum({30.0f, 0.0f, 30.0f}, {64.0f, 10.0f, 64.0f});
    query.Classify();
    EXPECT_TRUE(effect.IsInView()) << "an effect that may not be skipped is always in view";
}

TEST_F(WorldEffectEltTest, TheCreatorMakesWorldEffectsBoundToItself)
{
    std::unique_ptr<VFX_EffectElt> created(creator_.Create());
    auto* effect = dynamic_cast<Effect*>(created.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetCreator(), &creator_);
    // The created effect is owned by the test; the handler's free list still holds only its own
    // pooled one.
    EXPECT_EQ(VFX_EffectHandler::Get().GetFree().size(), 1u);
    EXPECT_NE(dynamic_cast<Effect*>(VFX_EffectHandler::Get().GetFree().front()), nullptr);
}
} // namespace

/*
 * Checks what a World<WLD2Traits> sets up and what it leaves behind. A new world has no tree and
 * an opaque black colour, and every free element of the effect pool names the world's creator.
 * Removing a dialog clears it from the displayed set, and removing it again leaves the set empty.
 * After the world is gone, the pooled effects' creator still makes elements and no longer holds
 * the tree. An effect given a definition with no components refuses to start and places nothing in
 * the tree.
 */
#include "framework/World.h"

#include "effects/EffectDefinition.h"
#include "effects/EffectHandler.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using namespace WorldTest;
using Effect = WLD::Detail::EffectElt<WLD::WLD2Traits>;
using Creator = WLD::Detail::EffectCreator<WLD::WLD2Traits>;

TEST(WorldTest, FillsTheEffectPoolWithItsCreatorAndForgetsDialogs)
{
    // The pool has to exist before the world is built, because the loop below expects all four
    // free elements to carry the world's creator.
    VFX_EffectHandler::Initialize(4);
    VFX_EffectHandler& handler = VFX_EffectHandler::Get();
    {
        GAF::Detail::World<WLD::WLD2Traits> world;
        EXPECT_EQ(world.GetTree(), nullptr);
        EXPECT_EQ(world.GetColor(), 0xFF000000u);
        ASSERT_EQ(handler.GetFree().size(), 4u);
        for (VFX_EffectElt* element : handler.GetFree())
            EXPECT_EQ(dynamic_cast<Effect&>(*element).GetCreator(), world.GetEffectCreator());

        // Any address serves here, since the test uses the pointer only as a key in the displayed
        // set.
        auto* dialog = reinterpret_cast<GUI::Dialog*>(&handler);
        world.DisplayedDialogs().insert(dialog);
        world.RemoveDialog(dialog);
        // The second call removes a dialog that is no longer in the set; the set must still end up
        // empty.
        world.RemoveDialog(dialog);
        EXPECT_TRUE(world.DisplayedDialogs().empty());
    }
    VFX_EffectHandler::Shutdown(&handler);
}

TEST(WorldTest, PooledEffectsOutliveTheWorldAndPlayUnplaced)
{
    VFX_EffectHandler::Initialize(2);
    VFX_EffectHandler& handler = VFX_EffectHandler::Get();
    SpatialBinaryTree tree({0.0f, 0.0f, 0.0f}, {64.0f, 10.0f, 64.0f});
    {
        GAF::Detail::World<WLD::WLD2Traits> world;
        world.GetEffectCreator()->SetWorld(&tree);
    }
    ASSERT_EQ(handler.GetFree().size(), 2u);
    auto& effect = dynamic_cast<Effect&>(*handler.GetFree().front());

    // The creator the pool points to still works, and has no tree any more.
    Creator* creator = effect.GetCreator();
    std::unique_ptr<VFX_EffectElt> another(creator->Create());
    EXPECT_EQ(dynamic_cast<Effect&>(*another).GetCreator(), creator);
    EXPECT_EQ(creator->GetTree(), nullptr);

    // A definition without components plays nothing.
    VFX_EffectDefinition definition;
    EXPECT_FALSE(effect.Init(&definition, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(effect.GetTreeCell(), nullptr);
    // Cell 0 still counts no descendants, which shows the failed Init put nothing into the tree.
    EXPECT_EQ(tree.GetCell(0).descendantCount, 0);
    VFX_EffectHandler::Shutdown(&handler);
}
} // namespace

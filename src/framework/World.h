#pragma once

#include "core/SYS/Singleton.h"
#include "world/EffectElt.h"
#include "world/SpatialBinaryTree.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <set>

namespace GAF::Detail
{
// Base of the simulation's world: the spatial tree it builds per level, the creator that gives
// the effect handler's pool world effect elements, and the dialogs the world shows.
template <class Traits> class World
{
public:
    using Dialog = typename Traits::Dialog;
    using EffectCreator = WLD::Detail::EffectCreator<Traits>;

    // The effects start before any world, so the handler already exists; it is read without a reference.
    // The creator is collected: the handler's pooled elements outlive the world and point to it.
    World() : effectCreator_(new (UseGC) EffectCreator)
    {
        using Handler = typename Traits::EffectHandler;
        if (Handler* handler = SYS::Singleton<Handler>::InstancePointer())
            handler->CreateEffectPool(effectCreator_, handler->GetPoolSize());
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Effects played from the pool before the next world is built are placed in no tree.
    virtual ~World() { effectCreator_->SetWorld(nullptr); }

    // Bound as the close callback of a dialog that a script displayed.
    void RemoveDialog(Dialog* dialog) { displayedDialogs_.erase(dialog); }
    std::set<Dialog*>& DisplayedDialogs() { return displayedDialogs_; }

    WLD::Detail::SpatialBinaryTree* GetTree() const { return tree_; }
    EffectCreator* GetEffectCreator() const { return effectCreator_; }
    std::uint32_t GetColor() const { return color_; }
    void SetColor(std::uint32_t color) { color_ = color; }

protected:
    // The derived world builds the tree per level and deletes the previous one first.
    void SetTree(WLD::Detail::SpatialBinaryTree* tree) { tree_ = tree; }

private:
    WLD::Detail::SpatialBinaryTree* tree_ = nullptr;
    std::uint32_t color_ = 0xFF000000u;
    EffectCreator* effectCreator_;
    std::set<Dialog*> displayedDialogs_;
};
} // namespace GAF::Detail

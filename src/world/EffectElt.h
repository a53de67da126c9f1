#pragma once

#include "world/AbstractTreeElement.h"
#include "world/FrameNumber.h"
#include "world/SpatialBinaryTree.h"

#include <cstdint>

namespace WLD::Detail
{
template <class Traits> class EffectCreator;

// A visual effect that places itself in the world's tree while it plays. Effects are pooled:
// Init starts one, placement follows its moves, Finish takes it out of the tree.
template <class Traits> class EffectElt : public Traits::EffectBase, public AbstractTreeElement<Traits>
{
public:
    using EffectBase = typename Traits::EffectBase;
    using Definition = typename Traits::EffectDefinition;
    using Callback = typename Traits::EffectCallback;
    using Transform = typename Traits::EffectTransform;

    // Effect states that Render and placement look at.
    enum : std::int32_t
    {
        Ready = 0,
        Playing = 1,
        Stopping = 3,
        Ending = 4
    };
    static constexpr std::uint8_t kSkipOutOfView = 1;

    explicit EffectElt(EffectCreator<Traits>* creator) : creator_(creator) { this->SetTransparent(true); }

    bool Init(Definition* definition, Callback updateCallback, std::uint32_t updateData, Callback endCallback,
              std::uint32_t endData, const Transform* transform) override
    {
        if (!EffectBase::Init(definition, updateCallback, updateData, endCallback, endData, transform))
            return false;
        TransformChanged();
        return true;
    }

    void Finish() override
    {
        this->LeaveTree();
        EffectBase::Finish();
    }

    // A rendered effect counts as seen by the camera's query for its next re-test period.
    void Render() override
    {
        this->MarkConfirmed(0, CurrentFrame());
        const std::int32_t state = this->GetState();
        if (state == Playing || state == Stopping || state == Ending)
            EffectBase::Render();
    }

    // Only a started effect is placed, in the deepest cell that contains it. The effect handler
    // calls it whenever the effect moves.
    void TransformChanged() override
    {
        SpatialBinaryTree* tree = creator_->GetTree();
        if (this->GetState() == Ready || !tree)
            return;
        if (!this->GetTreeCell())
            tree->Insert(*this);
        else
            tree->InsertFrom(tree->Relocate(*this), *this);
    }

    // Out of view only when it may be skipped and the camera's last pass found its cell outside.
    bool IsInView() override
    {
        const TreeCell* cell = this->GetTreeCell();
        if (!(this->GetFlags() & kSkipOutOfView) || !cell)
            return true;
        return cell->tree->GetEffectiveFrustumState(cell->tree->IndexOf(*cell), 0) != TreeCell::Outside;
    }

    const CLN::Volume_ABC& GetBoundingVolume() const override { return *this->GetBoundingSphere(); }
    bool CastsShadow() const override { return false; }

    EffectCreator<Traits>* GetCreator() const { return creator_; }

private:
    EffectCreator<Traits>* creator_;
};

// Makes the world's effect elements for the effect handler's pool.
template <class Traits> class EffectCreator : public Traits::EffectCreatorBase
{
public:
    typename Traits::EffectBase* Create() override { return new EffectElt<Traits>(this); }
    virtual void SetWorld(SpatialBinaryTree* tree) { tree_ = tree; }

    SpatialBinaryTree* GetTree() const { return tree_; }

private:
    SpatialBinaryTree* tree_ = nullptr;
};
} // namespace WLD::Detail

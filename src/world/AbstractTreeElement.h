#pragma once

#include "math/CLN/GeometricObject.h"
#include "math/SPM/Camera.h"
#include "world/SpatialBinaryTree.h"

#include <cstdint>

namespace WLD::Detail
{
// Base of everything that lives in the world's spatial tree.
template <class Traits> class AbstractTreeElement
{
public:
    AbstractTreeElement() = default;
    AbstractTreeElement(const AbstractTreeElement&) = delete;
    AbstractTreeElement& operator=(const AbstractTreeElement&) = delete;
    virtual ~AbstractTreeElement() { LeaveTree(); }

    virtual const CLN::Volume_ABC& GetBoundingVolume() const = 0;
    // Grows the two corners to include the bounding volume's bounds.
    virtual void GetBounds(SPM::V3d& minimum, SPM::V3d& maximum) const
    {
        SPM::V3d low;
        SPM::V3d high;
        GetBoundingVolume().GetBounds(low, high);
        minimum.Minimize(low);
        maximum.Maximize(high);
    }
    virtual void Render() = 0;
    virtual void DrawElement() { Render(); }
    virtual bool IsPickable() const { return true; }
    virtual bool IsTransparent() const { return transparent_; }
    virtual bool CastsShadow() const { return true; }
    // Distance from the camera's world position to the centre of the bounding volume.
    virtual float GetViewDistance(SPM::Camera& camera) const
    {
        const SPM::V3d& eye = camera.Node.GetWorldMatrix().pos;
        const float square = SPM::V3d::SquareDistance(eye, GetBoundingVolume().GetCenter());
        return square * SPM::InvSqrt(square);
    }

    TreeCell* GetTreeCell() const { return cell_; }
    void LeaveTree()
    {
        if (cell_)
            cell_->tree->UnlinkElement(*this, *cell_);
    }

    std::int32_t GetLastVisibleFrame(int slot) const { return lastVisible_[slot]; }
    std::int32_t GetLastConfirmedFrame(int slot) const { return lastConfirmed_[slot]; }
    void MarkVisible(int slot, std::int32_t frame) { lastVisible_[slot] = frame; }
    // A confirmed sighting starts a new re-test period of the slot's query.
    void MarkConfirmed(int slot, std::int32_t frame)
    {
        lastVisible_[slot] = frame;
        lastConfirmed_[slot] = frame;
    }

protected:
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    bool GetSecondFlag() const { return secondFlag_; }
    void SetSecondFlag(bool flag) { secondFlag_ = flag; }

private:
    friend class SpatialBinaryTree;

    TreeCell* cell_ = nullptr;
    std::int32_t lastVisible_[2] = {-1, -1};
    std::int32_t lastConfirmed_[2] = {-1, -1};
    bool transparent_ = false;
    bool secondFlag_ = false;
};
} // namespace WLD::Detail

#pragma once

#include "math/CLN/Frustum.h"
#include "math/CLN/VisibilityTester.h"
#include "world/AbstractTreeElement.h"
#include "world/FrameNumber.h"
#include "world/SpatialBinaryTree.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace WLD::Detail
{
// Which elements of the tree a frustum keeps. Boxes are classified first; elements are tested
// only in boxes the frustum cuts, and a positive test is reused for 10 to 17 frames.
template <class Traits> class VisibilityQuery
{
public:
    VisibilityQuery() = default;

    void SetTree(SpatialBinaryTree* tree) { tree_ = tree; }
    SpatialBinaryTree* GetTree() const { return tree_; }
    // Slot 0 is the camera's; each slot has its own cell states and element stamps.
    void SetSlot(int slot) { slot_ = slot; }
    int GetSlot() const { return slot_; }
    void SetCaching(bool caching) { caching_ = caching; }
    bool IsCaching() const { return caching_; }
    CLN::Frustum& GetFrustum() { return frustum_; }

    // The classification pass: run it after setting the frustum, then Execute.
    void Classify()
    {
        cellsClassified_ = 0;
        ++pass_;
        std::copy(std::begin(frustum_.Plane), std::end(frustum_.Plane), std::begin(classifiedPlanes_));
        ClassifyFrom(0, CLN::Frustum::kAllPlanes);
    }

    // The element pass.
    void Execute()
    {
        elementsTested_ = 0;
        elementsFromCache_ = 0;
        visible_.clear();
        // Cut planes found by Classify hold only for the frustum it classified against.
        masksValid_ = std::equal(std::begin(frustum_.Plane), std::end(frustum_.Plane), std::begin(classifiedPlanes_),
                                 [](const SPM::Plane& a, const SPM::Plane& b)
                                 { return a.Normal == b.Normal && a.Distance == b.Distance; });
        VisitFrom(0, CurrentFrame());
        visibleCount_ = static_cast<std::int32_t>(visible_.size());
    }

    // The visible elements that are transparent, farthest from the camera first.
    void CollectTransparent(SPM::Camera& camera)
    {
        transparent_.clear();
        for (TreeElement* element : visible_)
        {
            if (element->IsTransparent())
                transparent_.push_back(element);
        }
        std::sort(transparent_.begin(), transparent_.end(),
                  [&camera](TreeElement* a, TreeElement* b)
                  { return a->GetViewDistance(camera) > b->GetViewDistance(camera); });
    }

    // The re-test period of an element, fixed by bits 3 to 5 of its address.
    static std::uint32_t CachePeriod(const TreeElement& element)
    {
        return 10u + ((reinterpret_cast<std::uintptr_t>(&element) >> 3) % 8u);
    }

    const TreeElementList& GetVisibleElements() const { return visible_; }
    const TreeElementList& GetTransparentElements() const { return transparent_; }
    std::int32_t GetCellsClassified() const { return cellsClassified_; }
    std::int32_t GetElementsTested() const { return elementsTested_; }
    std::int32_t GetElementsFromCache() const { return elementsFromCache_; }
    std::int32_t GetVisibleCount() const { return visibleCount_; }

private:
    // Only cells that the frustum cuts are refined; states below the others are left stale.
    // A child is tested only against the planes that cut its parent: the others hold it whole.
    void ClassifyFrom(int index, unsigned planes)
    {
        const SpatialBinaryTree::CellBounds& bounds = tree_->GetBounds(index);
        if (bounds.population == 0)
            return;
        ++cellsClassified_;
        const std::int32_t state = CLN::Frustum::ClassifyBox(bounds.center, bounds.halfSize, frustum_, planes);
        tree_->GetCell(index).frustumStates[slot_] = state;
        cutPlanes_[index] = {pass_, planes};
        if (state != TreeCell::Intersecting || bounds.population == bounds.own || SpatialBinaryTree::IsLeaf(index))
            return;
        ClassifyFrom(2 * index + 1, planes);
        ClassifyFrom(2 * index + 2, planes);
    }

    void VisitFrom(int index, std::int32_t frame)
    {
        const SpatialBinaryTree::CellBounds& bounds = tree_->GetBounds(index);
        if (bounds.population == 0)
            return;
        TreeCell& cell = tree_->GetCell(index);
        switch (cell.frustumStates[slot_])
        {
        case TreeCell::Outside:
            return;
        case TreeCell::Inside:
            tree_->CollectSubtree(index, visible_, slot_);
            return;
        default:
            break;
        }
        // The root also keeps the elements that lie outside it, which its planes do not hold; a
        // cell that was empty when Classify ran has no cut planes of this pass.
        const CutPlanes& cut = cutPlanes_[index];
        const bool known = masksValid_ && index != 0 && cut.pass == pass_;
        const unsigned planes = known ? cut.planes : CLN::Frustum::kAllPlanes;
        if (bounds.own > 0)
            cell.ForEachElement([&](TreeElement& element) { VisitElement(element, frame, planes); });
        if (bounds.population == bounds.own || SpatialBinaryTree::IsLeaf(index))
            return;
        VisitFrom(2 * index + 1, frame);
        VisitFrom(2 * index + 2, frame);
    }

    void VisitElement(TreeElement& element, std::int32_t frame,
                      unsigned planes)
    {
        const std::uint32_t age =
            static_cast<std::uint32_t>(frame) - static_cast<std::uint32_t>(element.GetLastConfirmedFrame(slot_));
        if (caching_ && age < CachePeriod(element))
        {
            ++elementsFromCache_;
            element.MarkVisible(slot_, frame);
            visible_.push_back(&element);
            return;
        }
        ++elementsTested_;
        if (!CLN::IsOutside(frustum_, element.GetBoundingVolume(), planes))
        {
            element.MarkConfirmed(slot_, frame);
            visible_.push_back(&element);
        }
    }

    SpatialBinaryTree* tree_ = nullptr;
    std::int32_t slot_ = 0;
    CLN::Frustum frustum_;
    // Per cell, the planes that cut it in the Classify pass that reached it last; and the planes
    // of the frustum that the last pass ran against.
    struct CutPlanes
    {
        std::uint32_t pass = 0;
        unsigned planes = CLN::Frustum::kAllPlanes;
    };
    std::array<CutPlanes, SpatialBinaryTree::kCellCount> cutPlanes_{};
    std::uint32_t pass_ = 0;
    SPM::Plane classifiedPlanes_[6] = {};
    bool masksValid_ = false;
    std::int32_t cellsClassified_ = 0;
    TreeElementList visible_;
    TreeElementList transparent_;
    bool caching_ = true;
    std::int32_t elementsTested_ = 0;
    std::int32_t elementsFromCache_ = 0;
    std::int32_t visibleCount_ = 0;
};
} // namespace WLD::Detail

#pragma once

#include "math/CLN/Frustum.h"
#include "math/CLN/VisibilityTester.h"
#include "world/AbstractTreeElement.h"
#include "world/FrameNumber.h"
#include "world/SpatialBinaryTree.h"

#include <algorithm>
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
        tree_->Traverse(0, [this](TreeCell& cell) { return ClassifyCell(cell); });
    }

    // Only cells that the frustum cuts are refined; states below the others are left stale.
    bool ClassifyCell(TreeCell& cell)
    {
        if (cell.IsEmpty())
            return false;
        ++cellsClassified_;
        const std::int32_t state = CLN::Frustum::ClassifyAABox(cell.box, frustum_);
        cell.frustumStates[slot_] = state;
        return state == TreeCell::Intersecting;
    }

    // The element pass.
    void Execute()
    {
        elementsTested_ = 0;
        elementsFromCache_ = 0;
        visible_.clear();
        tree_->Traverse(0, [this](TreeCell& cell) { return VisitCell(cell); });
        visibleCount_ = static_cast<std::int32_t>(visible_.size());
    }

    bool VisitCell(TreeCell& cell)
    {
        if (cell.IsEmpty())
            return false;
        switch (cell.frustumStates[slot_])
        {
        case TreeCell::Outside:
            return false;
        case TreeCell::Inside:
            tree_->CollectSubtree(tree_->IndexOf(cell), visible_, slot_);
            return false;
        default:
        {
            const std::int32_t frame = CurrentFrame();
            cell.ForEachElement([&](TreeElement& element) { VisitElement(element, frame); });
            return true;
        }
        }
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
    void VisitElement(TreeElement& element, std::int32_t frame)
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
        if (CLN::ClassifyVolume(frustum_, element.GetBoundingVolume()) != TreeCell::Outside)
        {
            element.MarkConfirmed(slot_, frame);
            visible_.push_back(&element);
        }
    }

    SpatialBinaryTree* tree_ = nullptr;
    std::int32_t slot_ = 0;
    CLN::Frustum frustum_;
    std::int32_t cellsClassified_ = 0;
    TreeElementList visible_;
    TreeElementList transparent_;
    bool caching_ = true;
    std::int32_t elementsTested_ = 0;
    std::int32_t elementsFromCache_ = 0;
    std::int32_t visibleCount_ = 0;
};
} // namespace WLD::Detail

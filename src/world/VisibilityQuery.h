#pragma once

#include "math/CLN/Frustum.h"
#include "math/CLN/FrustumBoxClassifier.h"
#include "math/CLN/VisibilityTester.h"
#include "world/AbstractTreeElement.h"
#include "world/FrameNumber.h"
#include "world/SpatialBinaryTree.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace WLD::Detail
{
// Which elements of the tree a frustum keeps. Boxes are classified first; elements are tested
// only in boxes the frustum cuts, and a positive test is reused for 10 to 17 frames.
template <class Traits> class VisibilityQuery
{
public:
    VisibilityQuery() = default;

    void SetTree(SpatialBinaryTree* tree)
    {
        tree_ = tree;
        classifiedValid_ = false;
    }
    SpatialBinaryTree* GetTree() const { return tree_; }
    // Slot 0 is the camera's; each slot has its own cell states and element stamps.
    void SetSlot(int slot)
    {
        slot_ = slot;
        classifiedValid_ = false;
    }
    int GetSlot() const { return slot_; }
    void SetCaching(bool caching) { caching_ = caching; }
    bool IsCaching() const { return caching_; }
    CLN::Frustum& GetFrustum() { return frustum_; }

    // The classification pass: run it after setting the frustum, then Execute.
    void Classify()
    {
        cellsClassified_ = 0;
        classified_.clear();
        const CLN::FrustumBoxClassifier cells(frustum_);
        if (tree_->GetBounds(0).population > 0)
            ClassifyFromRoot(cells);
        std::copy(std::begin(frustum_.Plane), std::end(frustum_.Plane), std::begin(classifiedPlanes_));
        classifiedChanges_ = tree_->GetChangeCount();
        classifiedValid_ = true;
    }

    // The element pass.
    void Execute()
    {
        elementsTested_ = 0;
        elementsFromCache_ = 0;
        visible_.clear();
        const std::int32_t frame = CurrentFrame();
        const CLN::FrustumBoxClassifier boxes(frustum_);
        if (IsClassificationCurrent())
        {
            // The cells the walk below would reach, in its order, with their cut planes. The lists
            // of the cells ahead are fetched while this one is handled.
            const std::size_t count = classified_.size();
            for (std::size_t k = 0; k < count; ++k)
            {
                if (k + 2 < count)
                    PrefetchList(classified_[k + 2]);
                if (k + 1 < count)
                    PrefetchFirstElements(classified_[k + 1]);
                const ClassifiedCell& entry = classified_[k];
                VisitCell(boxes, entry.index, entry.state, entry.planes, frame);
            }
        }
        else
        {
            VisitFrom(boxes, 0, frame);
        }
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

    // Forgets what the last passes found, as a new tree asks.
    void ClearLists()
    {
        visible_.clear();
        transparent_.clear();
        visibleCount_ = 0;
    }

    const TreeElementList& GetVisibleElements() const { return visible_; }
    const TreeElementList& GetTransparentElements() const { return transparent_; }
    std::int32_t GetCellsClassified() const { return cellsClassified_; }
    std::int32_t GetElementsTested() const { return elementsTested_; }
    std::int32_t GetElementsFromCache() const { return elementsFromCache_; }
    std::int32_t GetVisibleCount() const { return visibleCount_; }

private:
    // A cell Classify reached and did not find outside.
    struct ClassifiedCell
    {
        // Built in place: a copy of a whole record made on the stack stalls its reload.
        ClassifiedCell(std::int32_t cell, std::int32_t cellState, unsigned cutPlanes)
            : index(cell), state(cellState), planes(cutPlanes)
        {
        }
        std::int32_t index;
        std::int32_t state;
        unsigned planes;
    };

    // Only cells that the frustum cuts are refined, and only their children that hold elements;
    // states below the others are left stale. A child is tested only against the planes that cut
    // its parent: the others hold it whole. The walk is in pre-order, a cell's first child before
    // its second, on a stack of its own rather than the call stack.
    void ClassifyFromRoot(const CLN::FrustumBoxClassifier& cells)
    {
        struct Pending
        {
            std::int32_t index;
            unsigned planes;
        };
        // Each level leaves at most one sibling waiting.
        Pending pending[SpatialBinaryTree::kDepthCount + 1];
        int waiting = 0;
        pending[waiting++] = {0, CLN::Frustum::kAllPlanes};
        // In locals, which the state stores cannot alias.
        const SpatialBinaryTree::CellBounds* const allBounds = &tree_->GetBounds(0);
        TreeCell* const allCells = &tree_->GetCell(0);
        const int slot = slot_;
        std::int32_t classified = 0;
        while (waiting > 0)
        {
            const int index = pending[--waiting].index;
            unsigned planes = pending[waiting].planes;
            const SpatialBinaryTree::CellBounds& bounds = allBounds[index];
            ++classified;
            const std::int32_t state = cells.Classify(bounds.center, bounds.halfSize, planes);
            allCells[index].frustumStates[slot] = state;
            if (state == TreeCell::Outside)
                continue;
            classified_.emplace_back(index, state, planes);
            if (state != TreeCell::Intersecting || bounds.population == bounds.own || SpatialBinaryTree::IsLeaf(index))
                continue;
            for (int child = 2 * index + 2; child >= 2 * index + 1; --child)
            {
                if (allBounds[child].population > 0)
                    pending[waiting++] = {child, planes};
            }
        }
        cellsClassified_ = classified;
    }

    // The element list of a cut cell, whose record Classify has just brought into the cache.
    void PrefetchList(const ClassifiedCell& entry) const
    {
        const TreeElementList& elements = tree_->GetCell(entry.index).elements;
        if (entry.state == TreeCell::Intersecting && !elements.empty())
            __builtin_prefetch(elements.data());
    }

    void PrefetchFirstElements(const ClassifiedCell& entry) const
    {
        if (entry.state == TreeCell::Intersecting)
            tree_->GetCell(entry.index).PrefetchFirst();
    }

    // Whether the walk of Execute would reach just the cells Classify kept, with the same states,
    // and their cut planes hold: the same tree, slot and frustum, and no element moved since.
    bool IsClassificationCurrent() const
    {
        return classifiedValid_ && tree_->GetChangeCount() == classifiedChanges_ &&
               std::equal(std::begin(frustum_.Plane), std::end(frustum_.Plane), std::begin(classifiedPlanes_),
                          [](const SPM::Plane& a, const SPM::Plane& b)
                          { return a.Normal == b.Normal && a.Distance == b.Distance; });
    }

    // The walk over the cells' last states, for an Execute without a current classification:
    // then no cut planes are known.
    void VisitFrom(const CLN::FrustumBoxClassifier& boxes, int index, std::int32_t frame)
    {
        const SpatialBinaryTree::CellBounds& bounds = tree_->GetBounds(index);
        if (bounds.population == 0)
            return;
        const std::int32_t state = tree_->GetCell(index).frustumStates[slot_];
        VisitCell(boxes, index, state, CLN::Frustum::kAllPlanes, frame);
        if (state != TreeCell::Intersecting || bounds.population == bounds.own || SpatialBinaryTree::IsLeaf(index))
            return;
        VisitFrom(boxes, 2 * index + 1, frame);
        VisitFrom(boxes, 2 * index + 2, frame);
    }

    void VisitCell(const CLN::FrustumBoxClassifier& boxes, int index, std::int32_t state, unsigned planes,
                   std::int32_t frame)
    {
        if (state == TreeCell::Inside)
        {
            tree_->CollectSubtree(index, visible_, slot_);
            return;
        }
        if (state != TreeCell::Intersecting || tree_->GetBounds(index).own == 0)
            return;
        // The root also keeps the elements that lie outside it, which its planes do not hold.
        if (index == 0)
            planes = CLN::Frustum::kAllPlanes;
        tree_->GetCell(index).ForEachElement([&](TreeElement& element)
                                             { VisitElement(boxes, element, frame, planes); });
    }

    void VisitElement(const CLN::FrustumBoxClassifier& boxes, TreeElement& element, std::int32_t frame, unsigned planes)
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
        if (!CLN::IsOutside(boxes, frustum_, element.GetBoundingVolume(), planes))
        {
            element.MarkConfirmed(slot_, frame);
            visible_.push_back(&element);
        }
    }

    SpatialBinaryTree* tree_ = nullptr;
    std::int32_t slot_ = 0;
    CLN::Frustum frustum_;
    // What the last Classify kept, and what it ran against.
    std::vector<ClassifiedCell> classified_;
    SPM::Plane classifiedPlanes_[6] = {};
    std::uint32_t classifiedChanges_ = 0;
    bool classifiedValid_ = false;
    std::int32_t cellsClassified_ = 0;
    TreeElementList visible_;
    TreeElementList transparent_;
    bool caching_ = true;
    std::int32_t elementsTested_ = 0;
    std::int32_t elementsFromCache_ = 0;
    std::int32_t visibleCount_ = 0;
};
} // namespace WLD::Detail

#pragma once

#include "math/CLN/AABox.h"
#include "world/WLD2Traits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace WLD::Detail
{
template <class Traits> class AbstractTreeElement;

class SpatialBinaryTree;

using TreeElement = AbstractTreeElement<WLD2Traits>;
using TreeElementList = std::vector<TreeElement*>;

// One box of the tree, with what each query slot last found about it.
struct TreeCell
{
    enum FrustumState : std::int32_t
    {
        Outside = 0,
        Inside = 1,
        Intersecting = 2
    };

    // What a query touches comes first, in one cache line more often than not.
    std::int32_t frustumStates[2] = {Inside, Inside};
    std::int32_t descendantCount = 0;
    std::int32_t depth = 0;
    TreeElementList elements;
    SpatialBinaryTree* tree = nullptr;
    CLN::AABox box;

    bool IsEmpty() const { return elements.empty() && descendantCount == 0; }

    // Elements lie scattered on the heap: fetching the next several while one is handled
    // overlaps the cache misses that a plain walk of the list takes one after another.
    template <class Visit> void ForEachElement(Visit&& visit) const
    {
        const std::size_t count = elements.size();
        PrefetchFirst();
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i + kAhead < count)
                Prefetch(elements[i + kAhead]);
            visit(*elements[i]);
        }
    }

    // What ForEachElement fetches first, for a walk to fetch the next cell's while it handles this one.
    void PrefetchFirst() const
    {
        const std::size_t count = elements.size();
        for (std::size_t i = 0; i < count && i < kAhead; ++i)
            Prefetch(elements[i]);
    }

private:
    static constexpr std::size_t kAhead = 8;

    static void Prefetch(const TreeElement* element)
    {
        const char* bytes = reinterpret_cast<const char*>(element);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
    }
};

// A complete binary tree of boxes over the level bounds, built once per level: each element
// sits in the deepest box that contains its bounding volume, so moving one never allocates cells.
class SpatialBinaryTree
{
public:
    static constexpr int kDepthCount = 13;
    static constexpr int kCellCount = (1 << kDepthCount) - 1;
    static constexpr int kFirstLeaf = kCellCount / 2;

    SpatialBinaryTree(const SPM::V3d& minimum, const SPM::V3d& maximum);
    // Every element still in the tree leaves it, counted as seen by the camera's query this frame.
    ~SpatialBinaryTree();
    SpatialBinaryTree(const SpatialBinaryTree&) = delete;
    SpatialBinaryTree& operator=(const SpatialBinaryTree&) = delete;

    // Places an element that is in no cell; one outside the root box stays at the root.
    void Insert(TreeElement& element);
    // Pushes an element down from a cell; false when that cell does not contain it.
    bool InsertFrom(int index, TreeElement& element);
    // Moves a linked element up to the nearest cell that contains it; returns that cell's index.
    int Relocate(TreeElement& element);

    // The only operations that change a cell's list, the counts and the element's link.
    void LinkElement(TreeCell& cell, TreeElement& element);
    void UnlinkElement(TreeElement& element, TreeCell& cell);

    // Pre-order walk; a visitor answering false for a cell prunes that cell's children.
    template <class Visitor> void Traverse(int index, Visitor&& visitor)
    {
        if (!visitor(cells_[index]) || IsLeaf(index))
            return;
        Traverse(2 * index + 1, visitor);
        Traverse(2 * index + 2, visitor);
    }

    // Appends every element of the cell and its descendants, stamping them as seen by the slot.
    int CollectSubtree(int index, TreeElementList& list, int slot);

    // What a query reads of every cell it passes, packed apart from the cells two to a cache
    // line: the box, the number of elements in the cell, and that number with its descendants'.
    struct CellBounds
    {
        SPM::V3d center;
        SPM::V3d halfSize;
        std::int32_t own = 0;
        std::int32_t population = 0;
    };
    const CellBounds& GetBounds(int index) const { return bounds_[index]; }

    // What the slot's last classification pass decided for a cell: the state of its highest
    // ancestor not found intersecting, since the pass does not refine below such a cell.
    std::int32_t GetEffectiveFrustumState(int index, int slot) const;

    static bool IsLeaf(int index) { return index >= kFirstLeaf; }
    int IndexOf(const TreeCell& cell) const { return static_cast<int>(&cell - cells_.data()); }
    TreeCell& GetCell(int index) { return cells_[index]; }
    const TreeCell& GetCell(int index) const { return cells_[index]; }
    int GetDepthCount(int depth) const { return depthCounts_[depth]; }
    // Counts every link and unlink of an element, so that a query can tell whether any moved.
    std::uint32_t GetChangeCount() const { return changes_; }
    const SPM::V3d& GetMinimum() const { return minimum_; }
    const SPM::V3d& GetMaximum() const { return maximum_; }

private:
    // Leaves per axis: a 64 x 64 grid in x and z, each leaf spanning the whole height.
    using LeafCounts = std::array<int, 3>;
    static constexpr LeafCounts kLeafCounts = {64, 1, 64};

    void BuildCell(int index, int depth, LeafCounts counts, SPM::V3d center, SPM::V3d size);
    bool Contains(const TreeCell& cell, const TreeElement& element) const;
    void AddToCounts(int index, int delta);

    CellBounds& Bounds(int index) { return bounds_[index]; }

    std::vector<TreeCell> cells_;
    // Shifted by one, so that two siblings (2i + 1, 2i + 2) share a cache line.
    std::vector<CellBounds> bounds_;
    std::array<std::int32_t, kDepthCount> depthCounts_{};
    std::uint32_t changes_ = 0;
    SPM::V3d minimum_;
    SPM::V3d maximum_;
};
} // namespace WLD::Detail

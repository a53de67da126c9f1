/*
 * Builds a fixed complete binary tree of boxes in flat arrays, where the children of cell i sit at
 * 2i + 1 and 2i + 2, and keeps each element linked to the deepest box that holds its volume.
 * Insert links an element at the root and pushes it down with InsertFrom. Relocate lifts a moved
 * element to its nearest containing ancestor, and the caller then pushes it down again from the
 * index it returns. Every change to a cell's list, the counts, the depth tallies and the change
 * counter goes through LinkElement and UnlinkElement, which keeps them consistent for the queries.
 */
#include "world/SpatialBinaryTree.h"

#include "core/SYS/Report.h"
#include "math/CLN/Sphere.h"
#include "world/AbstractTreeElement.h"
#include "world/FrameNumber.h"

#include <algorithm>

namespace WLD::Detail
{
SpatialBinaryTree::SpatialBinaryTree(const SPM::V3d& minimum, const SPM::V3d& maximum)
    : cells_(kCellCount), bounds_(kCellCount), minimum_(minimum), maximum_(maximum)
{
    // The root spans the whole level box. With leaf counts {64, 1, 64}, twelve halvings give the
    // 4096 leaves on the last of the 13 levels.
    BuildCell(0, 0, kLeafCounts, (minimum + maximum) * 0.5f, maximum - minimum);
}

SpatialBinaryTree::~SpatialBinaryTree()
{
    // Counts are not updated here, since the tree is going away. Only the elements' links are
    // cleared.
    const std::int32_t frame = CurrentFrame();
    for (TreeCell& cell : cells_)
    {
        for (TreeElement* element : cell.elements)
        {
            element->MarkVisible(0, frame);
            element->cell_ = nullptr;
        }
    }
}

void SpatialBinaryTree::BuildCell(int index, int depth, LeafCounts counts, SPM::V3d center, SPM::V3d size)
{
    TreeCell& cell = cells_[index];
    cell.tree = this;
    cell.box.Set(size, center);
    cell.depth = depth;
    Bounds(index).center = cell.box.GetCenter();
    Bounds(index).halfSize = cell.box.HalfSize;
    // A cell is a leaf once no axis has two leaves left to split.
    if (std::max({counts[0], counts[1], counts[2]}) < 2)
        return;

    // Ties go to z before y, and to y and z before x.
    int axis = 2;
    // With {64, 1, 64}, x and z tie, so z is split first. That leaves {64, 1, 32}, so x is split
    // next, and the splits alternate from there.
    if (counts[0] > counts[1] && counts[0] > counts[2])
        axis = 0;
    else if (counts[1] > counts[2])
        axis = 1;

    // The pointers let a single axis number pick the vector member to change.
    float* sizeOnAxis[3] = {&size.x, &size.y, &size.z};
    float* centerOnAxis[3] = {&center.x, &center.y, &center.z};
    *sizeOnAxis[axis] *= 0.5f;
    counts[axis] /= 2;
    const float middle = *centerOnAxis[axis];
    // Each child centre lies a quarter of the parent's size from its middle. For example, a parent
    // spanning 100 on z with centre 0 gives children of size 50 centred at -25 and 25.
    const float offset = *sizeOnAxis[axis] * 0.5f;

    *centerOnAxis[axis] = middle - offset;
    // The lower half becomes the first child and the upper half the second, matching the 2i + 1
    // and 2i + 2 layout.
    BuildCell(2 * index + 1, depth + 1, counts, center, size);
    *centerOnAxis[axis] = middle + offset;
    BuildCell(2 * index + 2, depth + 1, counts, center, size);
}

bool SpatialBinaryTree::Contains(const TreeCell& cell, const TreeElement& element) const
{
    return CLN::Volume_ABC::ContainsVolume(cell.box, element.GetBoundingVolume());
}

// own counts the cell's elements, and population adds its descendants'. For example, a link into
// cell 5 also raises cells 2 and 0, which are reached by (i - 1) / 2.
void SpatialBinaryTree::AddToCounts(int index, int delta)
{
    Bounds(index).own += delta;
    Bounds(index).population += delta;
    while (index > 0)
    {
        index = (index - 1) / 2;
        cells_[index].descendantCount += delta;
        Bounds(index).population += delta;
    }
}

void SpatialBinaryTree::LinkElement(TreeCell& cell, TreeElement& element)
{
    // Re-linking to the same cell changes nothing. An element in another cell is unlinked first,
    // so it never sits in two lists.
    if (element.cell_ == &cell)
        return;
    if (element.cell_)
        UnlinkElement(element, *element.cell_);
    element.cell_ = &cell;
    cell.elements.push_back(&element);
    AddToCounts(IndexOf(cell), 1);
    ++changes_;
    ++depthCounts_[cell.depth];
}

void SpatialBinaryTree::UnlinkElement(TreeElement& element, TreeCell& cell)
{
    // Unlinking from a cell that does not hold the element is ignored.
    if (element.cell_ != &cell)
        return;
    element.cell_ = nullptr;
    cell.elements.erase(std::remove(cell.elements.begin(), cell.elements.end(), &element), cell.elements.end());
    AddToCounts(IndexOf(cell), -1);
    ++changes_;
    --depthCounts_[cell.depth];
}

void SpatialBinaryTree::Insert(TreeElement& element)
{
    // The element is linked at the root first, so it stays there if the root box cannot contain
    // it. A deeper link made by InsertFrom moves it out of the root.
    LinkElement(cells_[0], element);
    if (InsertFrom(0, element))
        return;
    const CLN::Sphere& sphere = element.GetBoundingVolume().GetBoundingSphere();
    SYS::Report(SYS::Warning, 0, "[Octree] Very slow, elt outside root (%.2f %.2f %.2f r %.2f). Added at root.",
                sphere.Center.x, sphere.Center.y, sphere.Center.z, sphere.Radius);
}

bool SpatialBinaryTree::InsertFrom(int index, TreeElement& element)
{
    TreeCell& cell = cells_[index];
    if (!Contains(cell, element))
        return false;
    // The first child is tried before the second. An element that neither child contains stays in
    // this cell.
    if (!IsLeaf(index) && (InsertFrom(2 * index + 1, element) || InsertFrom(2 * index + 2, element)))
        return true;
    LinkElement(cell, element);
    return true;
}

int SpatialBinaryTree::Relocate(TreeElement& element)
{
    // The element must already be linked, since its cell is read here.
    const int start = IndexOf(*element.cell_);
    int index = start;
    // The root is never tested: whatever the root cannot hold stays there.
    while (index > 0 && !Contains(cells_[index], element))
        index = (index - 1) / 2;
    // Only a move up relinks the element. The caller can then push it down from the returned
    // index.
    if (index != start)
        LinkElement(cells_[index], element);
    return index;
}

std::int32_t SpatialBinaryTree::GetEffectiveFrustumState(int index, int slot) const
{
    // States are read from the cell up to the root, and the highest non-intersecting one wins. For
    // example, a cell that is Intersecting under an Outside parent yields Outside. If every cell
    // is Intersecting, so is the result.
    std::int32_t state = TreeCell::Intersecting;
    for (;;)
    {
        const std::int32_t own = cells_[index].frustumStates[slot];
        if (own != TreeCell::Intersecting)
            state = own;
        if (index == 0)
            return state;
        index = (index - 1) / 2;
    }
}

int SpatialBinaryTree::CollectSubtree(int index, TreeElementList& list, int slot)
{
    const std::int32_t frame = CurrentFrame();
    int appended = 0;
    // Pre-order, on a stack of its own: the packed bounds decide where to go, and only cells that
    // hold elements are read.
    int pending[kDepthCount + 1];
    int waiting = 0;
    // At most one sibling per level waits, so the stack never overflows.
    pending[waiting++] = index;
    while (waiting > 0)
    {
        const int cell = pending[--waiting];
        const CellBounds& bounds = GetBounds(cell);
        if (bounds.own > 0)
        {
            cells_[cell].ForEachElement(
                [&](TreeElement& element)
                {
                    element.MarkVisible(slot, frame);
                    list.push_back(&element);
                });
            appended += bounds.own;
        }
        // Children are skipped when the cell itself holds all of its subtree's elements.
        if (bounds.population == bounds.own || IsLeaf(cell))
            continue;
        // The second child is pushed first, so the first child is popped first, which keeps the
        // walk in pre-order.
        for (int child = 2 * cell + 2; child >= 2 * cell + 1; --child)
        {
            // Empty subtrees are never pushed.
            if (GetBounds(child).population > 0)
                pending[waiting++] = child;
        }
    }
    return appended;
}
} // namespace WLD::Detail

#pragma once

#include "world/AbstractTreeElement.h"
#include "world/WLD2Traits.h"

#include <map>

namespace CLN
{
class Segment;
}

namespace WLD::Detail
{
class SpatialBinaryTree;
}

namespace LSD
{
// Elements a segment crosses, by the distance of the crossing from the segment's origin.
using SegmentHits = std::multimap<float, WLD::Detail::AbstractTreeElement<WLD::WLD2Traits>*>;

// Walks the tree from its root, skipping every box the segment misses, and adds each element of a
// box it crosses whose bounding volume it crosses. The hits are not cleared first.
void CollectSegmentHits(WLD::Detail::SpatialBinaryTree& tree, const CLN::Segment& segment, SegmentHits& hits);
} // namespace LSD

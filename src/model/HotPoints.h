#pragma once

#include "model/Skeleton.h"

namespace MDL
{

// Named frames of a model (effect anchors, attachment points), each on a bone or on the root.
class HotPoints : public ArchiveItem
{
public:
    // The index of the first hot point with the name of hotPoint; -1 when none.
    int Find(const BoneDef& hotPoint) const;
    // Each of other's hot points replaces the one of its name in place, or is appended.
    // Returns other's count.
    int Merge(const HotPoints& other);

    std::vector<BoneDef> hotPoints;
};

} // namespace MDL

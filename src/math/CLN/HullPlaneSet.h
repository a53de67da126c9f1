#pragma once

#include "math/CLN/ConvexSolid.h"

#include <vector>

namespace CLN
{

// Planes stored by coordinate, so that a box or a point is tested against four of them at a time.
// A plane keeps a point that is not more than a margin below it: distance n·p + offset >= -margin,
// worked in the same order as SolidPlane::Distance so that every answer is the same to the bit.
class HullPlaneSet
{
public:
    void Clear();
    // Planes are kept in the order added, each with a number of the caller's.
    void Add(const SolidPlane& plane, int id);
    std::size_t Size() const { return ids_.size(); }
    int Id(std::size_t i) const { return ids_[i]; }

    // Adds to `kept`, in order, the planes that some point of the box min..max may be kept by: those
    // that keep the box's corner farthest along their normal.
    void KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, HullPlaneSet& kept) const;
    // The number of the first plane that keeps p, -1 when none does.
    int FirstKeeper(const SPM::V3d& p, float margin) const;

private:
    // The coordinates run on to a multiple of four with planes that keep nothing; beyond that they
    // are storage kept for later use.
    std::vector<float> x_, y_, z_, offset_;
    std::vector<int> ids_;
};

} // namespace CLN

#pragma once

#include "math/CLN/ConvexSolid.h"

#include <vector>

namespace CLN
{

// Faces of a hull as their planes and a corner each, stored by coordinate, so that a box or a point
// is tested against four of them at a time. A face keeps a point that is not more than a margin
// below its plane, distance n·p + offset >= -margin; a point lies above it by n·(p - corner). Both
// are worked in the order SolidPlane::Distance and V3d::Dot work them, so every answer is theirs
// to the bit.
class HullPlaneSet
{
public:
    void Clear();
    // Faces are kept in the order added, each with a number of the caller's.
    void Add(const SolidPlane& plane, const SPM::V3d& corner, int id);
    // Drops the faces whose number `drop` tells, keeping the others' order.
    template <class Predicate> void RemoveIf(Predicate drop);
    std::size_t Size() const { return ids_.size(); }
    const std::vector<int>& Ids() const { return ids_; }

    // A group of four faces of a set, from position First, and a bit for each of them chosen.
    struct Quad
    {
        unsigned First;
        unsigned Faces;
    };

    // The faces that some point of the box min..max may be kept by: those that keep the box's
    // corner farthest along their normal. Copied, in order, into `kept`, or marked in the groups
    // of four that hold any.
    void KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, HullPlaneSet& kept) const;
    void KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, std::vector<Quad>& kept) const;
    // The number of the first face that keeps p, -1 when none does; of all faces, or of those
    // marked in quads.
    int FirstKeeper(const SPM::V3d& p, float margin) const;
    int FirstKeeper(const SPM::V3d& p, float margin, const std::vector<Quad>& quads) const;
    // The positions, in order, of the faces that p lies above by more than epsilon.
    void Below(const SPM::V3d& p, float epsilon, std::vector<int>& positions) const;

private:
    void Set(std::size_t at, const SolidPlane& plane, const SPM::V3d& corner);
    // Of the four faces from position i, those that keep p, as bits.
    unsigned KeepersOfPoint(std::size_t i, const SPM::V3d& p, float margin) const;
    void Move(std::size_t from, std::size_t to);
    // Room for count faces and their padding.
    void Reserve(std::size_t count);
    // Appends other's face i, leaving the padding to the caller.
    void CopyFrom(const HullPlaneSet& other, std::size_t i);
    // Fills the rest of the last group of four with padding.
    void Pad();

    // The coordinates run on to a multiple of four with faces that keep nothing and that nothing
    // is above; beyond that they are storage kept for later use.
    std::vector<float> x_, y_, z_, offset_, cornerX_, cornerY_, cornerZ_;
    std::vector<int> ids_;
};

template <class Predicate> void HullPlaneSet::RemoveIf(Predicate drop)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (!drop(ids_[i]))
            Move(i, kept++);
    ids_.resize(kept);
    Pad();
}

} // namespace CLN

#pragma once

#include "math/SPM/V3d.h"

#include <vector>

namespace CLN
{

// The points a hull search may still return. They are stored by coordinate in small blocks of nearby
// points (a space-filling-curve order), each block with its bounding box, so that the search for the
// extreme point along a direction reads only the few blocks whose box can reach the best point found.
// Slots are positions in that order; ties are broken by the point's index, as a plain scan would.
class HullCandidates
{
public:
    enum State : unsigned char
    {
        Dropped = 0,
        Searched = 1,
        Confirmed = 3,
    };

    static constexpr std::size_t kBlock = 16;
    // Blocks per group: the search bounds groups first, then the blocks of the groups that can reach.
    static constexpr std::size_t kGroup = 16;

    void Reset(const std::vector<SPM::V3d>& points);
    // remove (slot) tells whether the point in that slot goes; the others keep their order.
    template <class Predicate> void RemoveIf(Predicate remove);

    // The slot of the point not dropped with the largest dot product with d, the first in index order on
    // ties; -1 when every point is dropped.
    int MaxAlongAllowed(const SPM::V3d& d) const;
    // The same over every point, dropped or not.
    int MaxAlong(const SPM::V3d& d) const;

    int Index(int slot) const { return index_[slot]; }
    // Slots come in blocks of nearby points, each with its bounding box.
    int BlockOf(int slot) const { return slot / int(kBlock); }
    void GetBlockBox(int block, SPM::V3d& min, SPM::V3d& max) const
    {
        min = {blocks_.minX[block], blocks_.minY[block], blocks_.minZ[block]};
        max = {blocks_.maxX[block], blocks_.maxY[block], blocks_.maxZ[block]};
    }
    SPM::V3d Point(int slot) const { return {x_[slot], y_[slot], z_[slot]}; }
    State GetState(int slot) const { return State(state_[slot]); }
    void SetState(int slot, State state);
    // A number the caller keeps with each point, -1 after Reset.
    int Tag(int slot) const { return tag_[slot]; }
    void SetTag(int slot, int tag) { tag_[slot] = tag; }

private:
    struct Best;
    struct Boxes
    {
        std::vector<float> minX, minY, minZ, maxX, maxY, maxZ;
        void Resize(std::size_t count);
        void Set(std::size_t i, const float low[3], const float high[3]);
    };
    void ScanBlock(std::size_t block, const SPM::V3d& d, Best& best) const;
    void Pad();
    void ComputeBlockBounds();

    std::vector<float> x_, y_, z_;
    // 0 for a point searched or confirmed, minus infinity for a dropped point and the padding.
    std::vector<float> bias_;
    std::vector<int> index_;
    std::vector<unsigned char> state_;
    std::vector<int> tag_;
    std::size_t size_ = 0;
    Boxes blocks_, groups_;
    mutable std::vector<float> groupBound_;
    std::vector<unsigned long long> order_, scratch_;
};

template <class Predicate> void HullCandidates::RemoveIf(Predicate remove)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i)
    {
        if (remove(int(i)))
            continue;
        if (kept == i)
        {
            ++kept;
            continue;
        }
        x_[kept] = x_[i];
        y_[kept] = y_[i];
        z_[kept] = z_[i];
        bias_[kept] = bias_[i];
        index_[kept] = index_[i];
        state_[kept] = state_[i];
        tag_[kept] = tag_[i];
        ++kept;
    }
    size_ = kept;
    Pad();
}

} // namespace CLN

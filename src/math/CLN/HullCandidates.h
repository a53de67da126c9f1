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
    // Gathers the allowed points that may be the extreme allowed one along some direction d + e with
    // |e| <= lean, while the extreme one along d is the point in `slot` or one that NearHolds: a point
    // p can beat the point m along such a direction only when p·d + lean |p - m| reaches m·d.
    void GatherNear(const SPM::V3d& d, int slot, float lean);
    // Whether the gathered points still hold every rival of the point in `slot` along the
    // directions d + e.
    bool NearHolds(int slot) const;
    // MaxAlongAllowed along d or such a direction, reading only the gathered points not dropped since:
    // the same answer while the extreme point along d is one that NearHolds.
    int MaxAlongNear(const SPM::V3d& d) const;

    int Index(int slot) const { return index_[slot]; }
    // Slots come in blocks of nearby points, each with its bounding box.
    int BlockOf(int slot) const { return slot / int(kBlock); }
    void GetBlockBox(int block, SPM::V3d& min, SPM::V3d& max) const { blocks_.Get(block, min, max); }
    // Blocks come in groups, each with the box of its blocks' boxes.
    int GroupOf(int block) const { return block / int(kGroup); }
    void GetGroupBox(int group, SPM::V3d& min, SPM::V3d& max) const { groups_.Get(group, min, max); }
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
        // Count boxes, the arrays running on to a multiple of four.
        std::size_t Count = 0;
        std::vector<float> minX, minY, minZ, maxX, maxY, maxZ;
        void Resize(std::size_t count);
        void Set(std::size_t i, const float low[3], const float high[3]);
        void Get(std::size_t i, SPM::V3d& low, SPM::V3d& high) const
        {
            low = {minX[i], minY[i], minZ[i]};
            high = {maxX[i], maxY[i], maxZ[i]};
        }
    };
    // Brings best up to date with the block's points; threshold is best's value.
    void ScanBlock(std::size_t block, const SPM::V3d& d, Best& best, float threshold) const;
    void Pad();
    void ComputeBlockBounds();
    // Of the boxes first .. first + count - 1 (count at most 16), those that may hold a point p with
    // p·d + lean |p - m| >= threshold, as bits.
    static unsigned MayReach(const Boxes& boxes, std::size_t first, std::size_t count, const SPM::V3d& d,
                             const SPM::V3d& m, float lean, float threshold);
    void ReserveNear(std::size_t count);
    void GatherFromBlock(std::size_t block, const SPM::V3d& d, const SPM::V3d& m, float lean, float threshold);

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
    // What rounding may change in a dot product is below this share of the coordinates' size.
    float roundingScale_ = 0.0f;
    // The gathered points, padded to a multiple of four; each bias as bias_ keeps it. The arrays are
    // storage, longer than the count.
    std::size_t nearCount_ = 0;
    std::vector<float> nearX_, nearY_, nearZ_, nearBias_;
    std::vector<int> nearIndex_, nearSlot_;
    SPM::V3d nearDirection_, nearCentre_;
    float nearLean_ = 0.0f;
    // A point whose dot product with the direction, less lean times its distance from the centre,
    // is at least this has all its rivals gathered.
    float nearFloor_ = 0.0f;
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

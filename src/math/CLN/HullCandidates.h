#pragma once

#include "math/SPM/V3d.h"

#include <vector>

namespace CLN
{

// The points a hull search may still return, in index order, stored by coordinate so that the search
// for the extreme one along a direction runs four points at a time.
class HullCandidates
{
public:
    enum State : unsigned char
    {
        Dropped = 0,
        Searched = 1,
        Confirmed = 3,
    };

    void Reset(const std::vector<SPM::V3d>& points);
    // Keeps the order of the others.
    template <class Predicate> void RemoveIf(Predicate remove);

    // The position of the point not dropped with the largest dot product with d, the first on ties;
    // -1 when every point is dropped.
    int MaxAlongAllowed(const SPM::V3d& d) const;
    // The same over every point, dropped or not.
    int MaxAlong(const SPM::V3d& d) const;

    int Index(int position) const { return index_[position]; }
    SPM::V3d Point(int position) const { return {x_[position], y_[position], z_[position]}; }
    State GetState(int position) const { return State(state_[position]); }
    void SetState(int position, State state);

private:
    void Pad();

    std::vector<float> x_, y_, z_;
    // 0 for a point searched or confirmed, minus infinity for a dropped point and the padding.
    std::vector<float> bias_;
    std::vector<int> index_;
    std::vector<unsigned char> state_;
    std::size_t size_ = 0;
};

template <class Predicate> void HullCandidates::RemoveIf(Predicate remove)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i)
    {
        if (remove(Point(int(i)), index_[i]))
            continue;
        x_[kept] = x_[i];
        y_[kept] = y_[i];
        z_[kept] = z_[i];
        bias_[kept] = bias_[i];
        index_[kept] = index_[i];
        state_[kept] = state_[i];
        ++kept;
    }
    size_ = kept;
    Pad();
}

} // namespace CLN

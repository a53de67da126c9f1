/*
 * Keeps points on hashed chains of grid cells, so a near-duplicate test looks only at the few
 * cells within tolerance. Reset sizes and empties the tables before a use. Add pushes each new
 * point onto its cell's chain, and Move relinks a point whose position changed.
 */
#include "math/CLN/DuplicateGrid.h"

#include <algorithm>
#include <cmath>

namespace CLN
{

void DuplicateGrid::Reset(float tolerance, const SPM::V3d& origin, std::size_t capacity)
{
    tolerance_ = tolerance;
    width_ = std::max(8.0f * tolerance, 0.000001f);
    reach_ = tolerance / width_ + 0.01f;
    origin_ = origin;
    // The chain count is a power of two, at least 64 and at least twice the capacity, so hashes
    // can be masked. For example, capacity 100 gives 256 chains and 2048 occupancy bits.
    std::size_t chains = 64;
    while (chains < 2 * capacity)
        chains *= 2;
    heads_.assign(chains, -1);
    // Eight bits per chain: few occupied cells share a bit.
    occupied_.assign(chains / 8, 0);
    next_.clear();
    next_.reserve(capacity);
}

int DuplicateGrid::Find(const std::vector<SPM::V3d>& kept, const SPM::V3d& p) const
{
    const Range x = RangeOf(p.x, origin_.x), y = RangeOf(p.y, origin_.y), z = RangeOf(p.z, origin_.z);
    int first = -1;
    for (std::int32_t cx = x.first; cx <= x.last; ++cx)
        for (std::int32_t cy = y.first; cy <= y.last; ++cy)
            for (std::int32_t cz = z.first; cz <= z.last; ++cz)
                if (MayBeOccupied({cx, cy, cz}))
                    for (int q = heads_[ChainOf({cx, cy, cz})]; q >= 0; q = next_[q])
                        if ((first < 0 || q < first) && std::fabs(kept[q].x - p.x) < tolerance_ &&
                            std::fabs(kept[q].y - p.y) < tolerance_ && std::fabs(kept[q].z - p.z) < tolerance_)
                            first = q;
    return first;
}

void DuplicateGrid::Add(const SPM::V3d& p, int index)
{
    const Cell c = CellOf(p);
    int& head = heads_[ChainOf(c)];
    next_.push_back(head);
    head = index;
    MarkOccupied(c);
}

void DuplicateGrid::Move(const SPM::V3d& from, const SPM::V3d& to, int index)
{
    const Cell a = CellOf(from), b = CellOf(to);
    if (a == b)
        return;
    // The old cell's bit stays set; a stale bit only costs a wasted scan.
    MarkOccupied(b);
    if (ChainOf(a) == ChainOf(b))
        return;
    int* link = &heads_[ChainOf(a)];
    // Finds the link that points at index, so the point must be on the chain of its old cell.
    while (*link != index)
        link = &next_[*link];
    *link = next_[index];
    int& head = heads_[ChainOf(b)];
    next_[index] = head;
    head = index;
}

std::size_t DuplicateGrid::Hash(const Cell& c)
{
    return std::size_t(std::uint32_t(c.x)) * 73856093u ^ std::size_t(std::uint32_t(c.y)) * 19349663u ^
           std::size_t(std::uint32_t(c.z)) * 83492791u;
}

bool DuplicateGrid::MayBeOccupied(const Cell& c) const
{
    const std::size_t bit = Hash(c) & (occupied_.size() * 64 - 1);
    return (occupied_[bit / 64] >> (bit % 64)) & 1u;
}

void DuplicateGrid::MarkOccupied(const Cell& c)
{
    const std::size_t bit = Hash(c) & (occupied_.size() * 64 - 1);
    occupied_[bit / 64] |= std::uint64_t(1) << (bit % 64);
}

// Points lie in the unit box, so cell numbers fit and the truncation below is a floor.
std::int32_t DuplicateGrid::CellIndex(float value, float origin) const
{
    return Floor((value - origin) / width_);
}

std::int32_t DuplicateGrid::Floor(float scaled)
{
    const std::int32_t cell = std::int32_t(scaled);
    // Truncation rounds toward zero, so negative values step down: -0.5 truncates to 0, which
    // becomes -1.
    return float(cell) > scaled ? cell - 1 : cell;
}

// A match is less than an eighth of a cell away on each axis; the slack covers rounding.
DuplicateGrid::Range DuplicateGrid::RangeOf(float value, float origin) const
{
    const float scaled = (value - origin) / width_;
    const std::int32_t cell = Floor(scaled);
    const float fraction = scaled - float(cell);
    // The reach is normally an eighth of a cell plus 0.01, that is 0.135. With that reach, scaled
    // 3.05 gives cells 2 to 3, 3.9 gives 3 to 4, and 3.5 gives only 3.
    return {fraction < reach_ ? cell - 1 : cell, fraction > 1.0f - reach_ ? cell + 1 : cell};
}

DuplicateGrid::Cell DuplicateGrid::CellOf(const SPM::V3d& p) const
{
    return {CellIndex(p.x, origin_.x), CellIndex(p.y, origin_.y), CellIndex(p.z, origin_.z)};
}

} // namespace CLN

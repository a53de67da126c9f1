#pragma once

#include "math/SPM/V3d.h"

#include <cstdint>
#include <vector>

namespace CLN
{

// Finds near-duplicates in a grid of cells eight times as wide as the tolerance (never finer than a
// millionth of the unit box, so cell numbers stay small): a match lies in the cell of the point, or
// also in the neighbour on an axis where the point is within an eighth of a cell of that side.
// Cells are hashed to chains of points through one array, several cells may share a chain, and every
// point met is tested, so nothing is allocated per point and the storage is kept from one use to the
// next. The chain heads take four bytes a slot and a bit per hashed cell marks where points went, so
// that the random look-ups mostly stay in cache.
class DuplicateGrid
{
public:
    // Points in the unit box from origin; room for capacity points.
    void Reset(float tolerance, const SPM::V3d& origin, std::size_t capacity);

    // The first kept point (in keeping order) within tolerance of p on every axis, or -1.
    int Find(const std::vector<SPM::V3d>& kept, const SPM::V3d& p) const;
    // Points are added in index order: index is the number added before.
    void Add(const SPM::V3d& p, int index);
    void Move(const SPM::V3d& from, const SPM::V3d& to, int index);

private:
    struct Cell
    {
        std::int32_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Range
    {
        std::int32_t first, last;
    };

    static std::size_t Hash(const Cell& c);
    // False when no point was ever put in the cell.
    bool MayBeOccupied(const Cell& c) const;
    void MarkOccupied(const Cell& c);
    std::size_t ChainOf(const Cell& c) const { return Hash(c) & (heads_.size() - 1); }
    static std::int32_t Floor(float scaled);
    std::int32_t CellIndex(float value, float origin) const;
    Range RangeOf(float value, float origin) const;
    Cell CellOf(const SPM::V3d& p) const;

    float tolerance_ = 0.0f;
    float width_ = 1.0f;
    // The tolerance in cells, plus slack for rounding.
    float reach_ = 0.25f;
    SPM::V3d origin_;
    std::vector<int> heads_;
    std::vector<int> next_;
    std::vector<std::uint64_t> occupied_;
};

} // namespace CLN

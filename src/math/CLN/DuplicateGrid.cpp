#include "math/CLN/DuplicateGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CLN
{

namespace
{
// No cell of the unit box has this number.
constexpr std::int32_t kUnused = std::numeric_limits<std::int32_t>::min();
} // namespace

void DuplicateGrid::Reset(float tolerance, const SPM::V3d& origin, std::size_t capacity)
{
    tolerance_ = tolerance;
    width_ = std::max(4.0f * tolerance, 0.000001f);
    reach_ = tolerance / width_ + 0.01f;
    origin_ = origin;
    std::size_t slots = 16;
    while (slots < 2 * capacity)
        slots *= 2;
    slots_.assign(slots, Slot{{kUnused, 0, 0}, -1});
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
                for (int q = slots_[SlotOf({cx, cy, cz})].head; q >= 0; q = next_[q])
                    if ((first < 0 || q < first) && std::fabs(kept[q].x - p.x) < tolerance_ &&
                        std::fabs(kept[q].y - p.y) < tolerance_ && std::fabs(kept[q].z - p.z) < tolerance_)
                        first = q;
    return first;
}

void DuplicateGrid::Add(const SPM::V3d& p, int index)
{
    Slot& slot = Claim(CellOf(p));
    next_.push_back(slot.head);
    slot.head = index;
}

void DuplicateGrid::Move(const SPM::V3d& from, const SPM::V3d& to, int index)
{
    const Cell a = CellOf(from), b = CellOf(to);
    if (a == b)
        return;
    int* link = &slots_[SlotOf(a)].head;
    while (*link != index)
        link = &next_[*link];
    *link = next_[index];
    Slot& slot = Claim(b);
    next_[index] = slot.head;
    slot.head = index;
}

std::size_t DuplicateGrid::SlotOf(const Cell& c) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (std::size_t(std::uint32_t(c.x)) * 73856093u ^ std::size_t(std::uint32_t(c.y)) * 19349663u ^
                     std::size_t(std::uint32_t(c.z)) * 83492791u) &
                    mask;
    while (slots_[i].cell.x != kUnused && !(slots_[i].cell == c))
        i = (i + 1) & mask;
    return i;
}

DuplicateGrid::Slot& DuplicateGrid::Claim(const Cell& c)
{
    Slot& slot = slots_[SlotOf(c)];
    slot.cell = c;
    return slot;
}

// Points lie in the unit box, so cell numbers fit and the truncation below is a floor.
std::int32_t DuplicateGrid::CellIndex(float value, float origin) const
{
    const float scaled = (value - origin) / width_;
    const std::int32_t cell = std::int32_t(scaled);
    return float(cell) > scaled ? cell - 1 : cell;
}

// A match is less than a quarter cell away on each axis; the slack covers rounding.
DuplicateGrid::Range DuplicateGrid::RangeOf(float value, float origin) const
{
    const std::int32_t cell = CellIndex(value, origin);
    const float fraction = (value - origin) / width_ - float(cell);
    return {fraction < reach_ ? cell - 1 : cell, fraction > 1.0f - reach_ ? cell + 1 : cell};
}

DuplicateGrid::Cell DuplicateGrid::CellOf(const SPM::V3d& p) const
{
    return {CellIndex(p.x, origin_.x), CellIndex(p.y, origin_.y), CellIndex(p.z, origin_.z)};
}

} // namespace CLN

#pragma once

#include "core/SYS/Report.h"
#include "math/SPM/InvSqrt.h"
#include "simulation/level/Level.h"
#include "simulation/navigation/Cell.h"
#include "simulation/navigation/LineTests.inl"
#include "simulation/navigation/PathFinder.h"

#include <cmath>
#include <cstdlib>

namespace LSD
{
template <class Traits>
PathFinderByCell<Traits>::PathFinderByCell(std::vector<SPM::V3d>& output, Element<Traits>* walker,
                                           Element<Traits>* target)
    : output_(&output), walker_(walker), startCell_(walker ? walker->GetCell() : nullptr), target_(target)
{
}

template <class Traits> std::int32_t PathFinderByCell<Traits>::StepDirection(const CellType& from, const CellType& to)
{
    const float dx = float(std::abs(to.ix - from.ix)), dz = float(std::abs(to.iz - from.iz));
    return std::int32_t(std::lround(std::atan2(dz, dx) * 180.0f / 3.1415927f));
}

template <class Traits> std::uint32_t PathFinderByCell<Traits>::DistanceCost(const CellType& a, const CellType& b)
{
    const float dx = float(a.ix - b.ix), dz = float(a.iz - b.iz);
    return std::uint32_t(std::lround(10.0f * SPM::Sqrt(dx * dx + dz * dz)));
}

template <class Traits> bool PathFinderByCell<Traits>::BuildPath(const std::vector<CellType*>& path)
{
    output_->clear();
    output_->reserve(path.size());
    for (const CellType* cell : path)
        output_->push_back(cell->Centre());
    return true;
}

template <class Traits> std::int64_t PathFinderByCell<Traits>::StepCost(const CellType* from, const CellType* to)
{
    if (!to->IsAccessible(walker_, target_))
    {
        const bool unheld = !to->occupant && !to->reserver;
        const bool heldByStartsOccupant = to->occupant && startCell_ && to->occupant == startCell_->occupant;
        const bool heldByStartsReserver = to->reserver && startCell_ && to->reserver == startCell_->reserver;
        if (!unheld && !heldByStartsOccupant && !heldByStartsReserver)
            return -1;
    }
    std::int64_t cost = DistanceCost(*from, *to);
    const std::int32_t direction = StepDirection(*from, *to);
    if (from->arrivalDirection != -1 && from->arrivalDirection != direction)
        cost += std::abs(from->arrivalDirection - direction) == 45 ? 4 : 5;
    if (from->occupant)
        cost += 500;
    else if (to->occupationCount > 0)
        cost += 300;
    else if (from->reserver)
        cost += 100;
    return cost;
}

template <class Traits> void PathFinder<Traits>::FindPath(const SPM::V3d& destination)
{
    using CellType = Cell<Traits>;
    const auto noCell = []
    {
        SYS::ReportMessage("Destination cell is not accessible and no accessible neighbor cells were found",
                           SYS::Warning, 0);
    };
    Level<Traits>* level = walker.GetLevel();
    CellType* destCell = level ? level->GetCell(destination) : nullptr;
    if (!destCell)
        return noCell();
    SPM::V3d finalPoint = destination;
    if (!destCell->IsAccessible(&walker, target))
    {
        CellType* chosen = CellType::FindAccessibleNeighbour(destCell, &walker, target);
        if (!chosen && target)
            if (CellType* targetCell = target->GetCell())
                chosen = CellType::FindAccessibleNeighbour(targetCell, &walker, target);
        if (!chosen)
            return noCell();
        destCell = chosen;
        finalPoint = destCell->Centre();
    }
    CellType* startCell = walker.GetCell();
    if (!startCell)
        return;
    if (LinePathTest<Traits>(*level, *startCell, *destCell).Run())
    {
        path.push_back(finalPoint);
        return;
    }
    PathFinderByCell<Traits> search(path, &walker, target);
    if (search.Search(startCell, destCell))
        path.push_back(finalPoint);
}

namespace Detail
{
// The path to the point, each point flagged by whether its cell is free by the test.
template <class Traits, class IsFree>
void ComputePath(Element<Traits>& walker, const SPM::V3d& point, Element<Traits>* target, std::vector<SPM::V3d>& path,
                 std::vector<bool>& flags, IsFree isFree)
{
    path.clear();
    flags.clear();
    PathFinder<Traits>(walker, path, target).FindPath(point);
    Level<Traits>* level = walker.GetLevel();
    for (const SPM::V3d& step : path)
    {
        const Cell<Traits>* cell = level ? level->GetCell(step) : nullptr;
        flags.push_back(cell && isFree(*cell));
    }
}
} // namespace Detail

template <class Traits>
void ComputePathToPoint(Element<Traits>& walker, const SPM::V3d& point, Element<Traits>* target,
                        std::vector<SPM::V3d>& path, std::vector<bool>& flags)
{
    Detail::ComputePath(walker, point, target, path, flags,
                        [&walker](const Cell<Traits>& cell) { return cell.IsFreeFor(&walker); });
}

template <class Traits>
void ComputePathToElement(Element<Traits>& walker, Element<Traits>* target, std::vector<SPM::V3d>& path,
                          std::vector<bool>& flags)
{
    if (!target)
    {
        path.clear();
        flags.clear();
        return;
    }
    Detail::ComputePath(walker, target->GetPosition(), target, path, flags,
                        [&](const Cell<Traits>& cell) { return cell.IsFreeForEither(&walker, target); });
}
} // namespace LSD

#pragma once

#include "core/SYS/Random.h"
#include "display/Color.h"
#include "simulation/elements/EltDefManager.h"
#include "simulation/level/Level.h"
#include "simulation/navigation/Cell.h"
#include "simulation/navigation/LevelRoom.h"

namespace LSD
{
template <class Traits> Cell<Traits>* Cell<Traits>::Offset(int dx, int dz) const
{
    return level ? level->CellAt(ix + dx, iz + dz) : nullptr;
}

template <class Traits> Cell<Traits>* Cell<Traits>::GetNeighbour(int d) const
{
    static constexpr int kStepX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int kStepZ[8] = {0, -1, 0, 1, -1, -1, 1, 1};
    const int direction = ((d % 8) + 8) % 8;
    return Offset(kStepX[direction], kStepZ[direction]);
}

template <class Traits> void Cell<Traits>::ExpandNeighbours(AIE::AStar<Cell>& search, Cell* goal)
{
    static constexpr int kStepX[8] = {0, 0, -1, 1, 1, -1, 1, -1};
    static constexpr int kStepZ[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    for (int n = 0; n < 8; ++n)
    {
        Cell* next = Offset(kStepX[n], kStepZ[n]);
        if (next && !next->isBlocked && !next->isNearWall)
            search.Relax(this, next, goal);
    }
}

template <class Traits> bool Cell<Traits>::IsFreeFor(const ElementType* element) const
{
    return !isBlocked && !isNearWall && (!occupant || occupant == element) && (!reserver || reserver == element);
}

template <class Traits> bool Cell<Traits>::IsFreeForEither(const ElementType* a, const ElementType* b) const
{
    return !isBlocked && !isNearWall && (!occupant || occupant == a || occupant == b) &&
           (!reserver || reserver == a || reserver == b);
}

template <class Traits> bool Cell<Traits>::IsAccessible(const ElementType* walker, const ElementType* target) const
{
    if (walker && target)
        return IsFreeForEither(walker, target);
    if (walker || target)
        return IsFreeFor(walker ? walker : target);
    return !isBlocked && !isNearWall;
}

template <class Traits>
Cell<Traits>* Cell<Traits>::FindFreeNeighbour(Cell* cell, const ElementType* walker, const ElementType* target)
{
    static uint32_t counter = 0;
    const uint32_t start = ++counter;
    for (uint32_t i = 0; i < 8; ++i)
    {
        Cell* neighbour = cell->GetNeighbour(int((start + i) % 8));
        if (neighbour && neighbour->IsAccessible(walker, target))
            return neighbour;
    }
    return nullptr;
}

template <class Traits>
Cell<Traits>* Cell<Traits>::FindAccessibleNeighbour(Cell* cell, const ElementType* walker, const ElementType* target)
{
    if (Cell* free = FindFreeNeighbour(cell, walker, target))
        return free;
    int direction = int(SYS::Random() % 8);
    for (int i = 0; i < 8; ++i, ++direction)
        if (Cell* near = cell->GetNeighbour(direction))
            if (Cell* far = near->GetNeighbour(direction))
                if (Cell* free = FindFreeNeighbour(far, walker, target))
                    return free;
    return nullptr;
}

template <class Traits> EltDef_ABC<Traits>* Cell<Traits>::FindDefinition(const std::string& name)
{
    if (!level || !level->definitions)
        return nullptr;
    return level->definitions->GetOrCreateObjectDef(SYS::Symbol(name));
}

template <class Traits> std::uint32_t Cell<Traits>::GetColor() const
{
    if (hovered == this)
        return 0xFFFFFFFFu;
    DPY::Color sum;
    int summed = 0;
    const auto add = [&](std::uint32_t argb)
    {
        sum += argb;
        ++summed;
    };
    if (isBlocked)
        add(0xFFFF0000u);
    if (isNearWall)
        add(0xFFFFFF57u);
    if (occupant)
        add(0xFFFF8A00u);
    if (reserver)
    {
        add(0xFF00FF00u);
        if (reserver == occupant)
            add(0xFFFF0000u);
    }
    if (occupationCount > 0)
        add(0xFFFF57FFu);
    const float n = float(summed);
    DPY::Color color = summed ? DPY::Color(sum.r / n, sum.g / n, sum.b / n, sum.a / n)
                              : DPY::Color(room ? room->GetDebugColor() : 0xFF000000u);
    color.a = 0.78431374f;
    return color.ToARGB();
}
} // namespace LSD

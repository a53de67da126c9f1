#pragma once

#include "simulation/level/Level.h"
#include "simulation/navigation/Cell.h"
#include "simulation/navigation/LineTests.h"

#include <cmath>

namespace LSD
{
template <class Traits>
LinePathTest<Traits>::LinePathTest(Level<Traits>& level, Cell<Traits>& from, Cell<Traits>& to)
    : fromCell(&from), toCell(&to), level_(level)
{
    cellSize_ = 1.0f;
}

template <class Traits> bool LinePathTest<Traits>::Run()
{
    isClear = true;
    TraceLine_ABC::Trace(SPM::V2d(float(fromCell->ix), float(fromCell->iz)),
                         SPM::V2d(float(toCell->ix), float(toCell->iz)));
    return isClear;
}

template <class Traits> bool LinePathTest<Traits>::OnPoint(const SPM::V2d& point)
{
    const Cell<Traits>* cell = level_.CellNearest(point.x, point.y);
    if (cell == fromCell)
        return true;
    isClear = isClear && cell && !cell->isBlocked && !cell->isNearWall && !cell->occupant;
    return true;
}

template <class Traits>
InaccessibleCellOnLineFinder<Traits>::InaccessibleCellOnLineFinder(Level<Traits>& level, Element<Traits>& moving)
    : mover(&moving), level_(level)
{
    cellSize_ = Cell<Traits>::kSize;
}

template <class Traits> bool InaccessibleCellOnLineFinder<Traits>::Trace(const SPM::V2d& from, const SPM::V2d& to)
{
    lastAccessiblePoint = SPM::V3d(from.x, 0.0f, from.y);
    TraceLine_ABC::Trace(from, to);
    lastCell = level_.GetCell(to.x, to.y);
    if (!lastCell)
    {
        lastAccessiblePoint = SPM::V3d(to.x, 0.0f, to.y);
        return false;
    }
    if (!CanEnter(*lastCell, *mover))
        return false;
    lastAccessiblePoint = SPM::V3d(to.x, 0.0f, to.y);
    return true;
}

template <class Traits> bool InaccessibleCellOnLineFinder<Traits>::OnPoint(const SPM::V2d& point)
{
    lastCell = level_.GetCell(point.x, point.y);
    if (!lastCell || !CanEnter(*lastCell, *mover))
        return false;
    lastAccessiblePoint = SPM::V3d(point.x, 0.0f, point.y);
    return true;
}

template <class Traits>
bool InaccessibleCellOnLineFinder<Traits>::CanEnter(const Cell<Traits>& cell, const Element<Traits>& element)
{
    if (cell.isBlocked || cell.isNearWall)
        return false;
    if (cell.occupationCount > 0)
    {
        const Cell<Traits>* own = const_cast<Element<Traits>&>(element).GetCell();
        if (!own || own->occupationCount == 0)
            return false;
    }
    return !cell.occupant || cell.occupant == &element || cell.occupant->Contains(&element);
}

template <class Traits>
LineVisibilityDetermination<Traits>::LineVisibilityDetermination(Level<Traits>& level, float lineHeight,
                                                                 const Element<Traits>* a, const Element<Traits>* b)
    : height(lineHeight), ignoredA(a), ignoredB(b), level_(level)
{
    cellSize_ = Cell<Traits>::kSize;
}

template <class Traits> bool LineVisibilityDetermination<Traits>::Trace(const SPM::V2d& from, const SPM::V2d& to)
{
    obstruction = 0;
    TraceLine_ABC::Trace(from, to);
    return obstruction != 0;
}

template <class Traits> bool LineVisibilityDetermination<Traits>::OnPoint(const SPM::V2d& point)
{
    const Cell<Traits>* cell = level_.GetCell(point.x, point.y);
    if (!cell)
        return true;
    const auto counts = [this](const Element<Traits>* element)
    { return element && element != ignoredA && element != ignoredB; };
    const auto isTallerThanLine = [this](const Element<Traits>* element)
    {
        const CLN::Sphere& sphere = element->GetBoundingVolume().GetBoundingSphere();
        return height < sphere.Center.y + sphere.Radius;
    };
    if (cell->isBlocked)
        obstruction += 1000;
    else if (counts(cell->occupant))
        obstruction += isTallerThanLine(cell->occupant) ? 50 : 0;
    else if (counts(cell->reserver))
        obstruction += isTallerThanLine(cell->reserver) ? 20 : 0;
    return true;
}
} // namespace LSD

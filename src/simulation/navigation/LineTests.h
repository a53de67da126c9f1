#pragma once

#include "math/SPM/TraceLine.h"
#include "math/SPM/V3d.h"

#include <cstdint>

namespace LSD
{
template <class Traits> class Cell;
template <class Traits> class Element;
template <class Traits> class Level;

// Walks over the cells a straight segment crosses. Grid points follow the level's rule: a point
// belongs to the cell whose column and row are the nearest integers to its coordinates over the
// cell size (ties to even).

// May a walker go straight from its cell to another? Walks in cell-index space; every cell but
// the start must be free of walls, wall margins and occupants (reservations do not count). The
// whole segment is always visited.
template <class Traits> class LinePathTest : public SPM::TraceLine_ABC
{
public:
    LinePathTest(Level<Traits>& level, Cell<Traits>& from, Cell<Traits>& to);

    // The answer, also left in isClear.
    bool Run();

    bool isClear = true;
    Cell<Traits>* fromCell;
    Cell<Traits>* toCell;

protected:
    bool OnPoint(const SPM::V2d& point) override;

private:
    Level<Traits>& level_;
};

// How far along a segment of the ground (x, z) may an element move before the first cell it may
// not enter? The end cell decides the answer: an enterable end is reached even past refused cells,
// an end off the grid is reached with the answer false.
template <class Traits> class InaccessibleCellOnLineFinder : public SPM::TraceLine_ABC
{
public:
    InaccessibleCellOnLineFinder(Level<Traits>& level, Element<Traits>& mover);

    // True when the mover may end at to; lastAccessiblePoint is where it may go.
    bool Trace(const SPM::V2d& from, const SPM::V2d& to) override;
    // Not a wall or its margin; no occupation square unless the element already stands in one;
    // no occupant but the element or one that contains it.
    static bool CanEnter(const Cell<Traits>& cell, const Element<Traits>& element);
    // The axis across which the walk met the refused cell: 1 a line of constant x, 0 of constant z.
    int GetSide() const { return side_; }

    Cell<Traits>* lastCell = nullptr;
    // y is always 0.
    SPM::V3d lastAccessiblePoint;
    Element<Traits>* mover;

protected:
    bool OnPoint(const SPM::V2d& point) override;

private:
    Level<Traits>& level_;
};

// How much does the ground between two points hide a line of sight at a height? Walls count 1000,
// an occupant taller than the line 50, else a reserver taller than the line 20; the two ignored
// elements never count. The whole segment is always visited.
template <class Traits> class LineVisibilityDetermination : public SPM::TraceLine_ABC
{
public:
    LineVisibilityDetermination(Level<Traits>& level, float height, const Element<Traits>* ignoredA,
                                const Element<Traits>* ignoredB);

    // The obstruction, also left in obstruction.
    bool Trace(const SPM::V2d& from, const SPM::V2d& to) override;

    std::uint32_t obstruction = 0;
    float height;
    const Element<Traits>* ignoredA;
    const Element<Traits>* ignoredB;

protected:
    bool OnPoint(const SPM::V2d& point) override;

private:
    Level<Traits>& level_;
};
} // namespace LSD

#pragma once

#include "math/SPM/V3d.h"
#include "simulation/navigation/AStar.h"

#include <cstdint>
#include <vector>

namespace LSD
{
template <class Traits> class Cell;
template <class Traits> class Element;

// A* over a level's cells for one walker: 10 a side step and 14 a diagonal, 4 or 5 more for a
// turn of 45 or 90 degrees, and the first that applies of 500 for leaving an occupied cell, 300
// for entering an occupation square, 100 for leaving a reserved cell. A cell the walker may not
// stand on is still entered when nobody holds it, or when the start cell's occupant or reserver
// holds it.
template <class Traits> class PathFinderByCell : public AIE::AStar<Cell<Traits>>
{
public:
    using CellType = Cell<Traits>;

    // The walker's cell is the start the costs compare with.
    PathFinderByCell(std::vector<SPM::V3d>& output, Element<Traits>* walker, Element<Traits>* target);

    // The folded angle of a step: 0 along a row, 90 along a column, 45 diagonally.
    static std::int32_t StepDirection(const CellType& from, const CellType& to);
    // Ten times the distance in cells, rounded.
    static std::uint32_t DistanceCost(const CellType& a, const CellType& b);

protected:
    std::uint32_t Heuristic(const CellType* node, const CellType* goal) override { return DistanceCost(*node, *goal); }
    void OnLinked(CellType* from, CellType* to) override { to->arrivalDirection = StepDirection(*from, *to); }
    // The cells' centres replace the output.
    bool BuildPath(const std::vector<CellType*>& path) override;
    std::int64_t StepCost(const CellType* from, const CellType* to) override;

private:
    std::vector<SPM::V3d>* output_;
    Element<Traits>* walker_;
    CellType* startCell_;
    Element<Traits>* target_;
};

// One request of a walker for a way to a point, lived on the stack.
template <class Traits> class PathFinder
{
public:
    PathFinder(Element<Traits>& walker, std::vector<SPM::V3d>& path, Element<Traits>* target)
        : walker(walker), path(path), target(target)
    {
    }
    virtual ~PathFinder() = default;

    // Appends the way to the destination: nothing but the end when the line is clear, else the
    // centres of the cells after the walker's up to the destination's, then the end. The end is
    // the destination, or the centre of a free cell near it when its cell is not free; nothing is
    // appended without a way (a warning when no cell near the destination is free).
    void FindPath(const SPM::V3d& destination);

    Element<Traits>& walker;
    std::vector<SPM::V3d>& path;
    Element<Traits>* target;
};

// The walker's path to the point replaces path, with a flag per point: whether its cell (none:
// false) is free for the walker.
template <class Traits>
void ComputePathToPoint(Element<Traits>& walker, const SPM::V3d& point, Element<Traits>* target,
                        std::vector<SPM::V3d>& path, std::vector<bool>& flags);
// The same to the target's position, the flags free for the walker or the target.
template <class Traits>
void ComputePathToElement(Element<Traits>& walker, Element<Traits>* target, std::vector<SPM::V3d>& path,
                          std::vector<bool>& flags);
} // namespace LSD

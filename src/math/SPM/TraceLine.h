#pragma once

#include "math/SPM/V2d.h"

namespace SPM
{

// Walks a 2D segment across a square grid and reports a point in every cell it crosses, in order,
// so that consecutive cells share a side. The points are the start shifted by whole cells, so a
// receiver finds the cell by dividing by the cell size.
class TraceLine_ABC
{
public:
    virtual ~TraceLine_ABC() = default;

    // False as soon as OnPoint refuses a point, else the answer for to, which is always reported last.
    virtual bool Trace(const V2d& from, const V2d& to);

protected:
    // True to go on.
    virtual bool OnPoint(const V2d& point) = 0;

    // Edge of a grid cell in world units; positive.
    float cellSize_ = 1.0f;
    // Axis across which the walk entered the current cell: 1 a boundary perpendicular to x, 0 to y.
    int side_ = 0;
};

} // namespace SPM

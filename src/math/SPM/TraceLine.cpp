#include "math/SPM/TraceLine.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace SPM
{

bool TraceLine_ABC::Trace(const V2d& from, const V2d& to)
{
    assert(cellSize_ > 0.0f);
    const float c = cellSize_;
    // Walk along the major axis u and insert the steps along the minor axis v.
    const bool xMajor = std::fabs(to.y - from.y) <= std::fabs(to.x - from.x);
    const int majorSide = xMajor ? 1 : 0;
    const int minorSide = 1 - majorSide;
    const auto toPoint = [xMajor](float u, float v) { return xMajor ? V2d(u, v) : V2d(v, u); };
    const float u0 = xMajor ? from.x : from.y, v0 = xMajor ? from.y : from.x;
    const float u1 = xMajor ? to.x : to.y, v1 = xMajor ? to.y : to.x;
    side_ = majorSide;

    const float du = std::fabs(u1 - u0);
    const float dv = std::fabs(v1 - v0);
    float fu = Modulo(u0, c) - c / 2.0f;
    float fv = Modulo(v0, c) - c / 2.0f;
    if (v1 <= v0)
        fv = -fv;
    if (u1 <= u0)
        fu = -fu;
    float err = du * fv / c;
    const float stepU = u1 <= u0 ? -c : c;
    const float stepV = v1 <= v0 ? -c : c;

    // The minor steps stop at the end's row: the error term looks one column ahead, which at the
    // last column lies past the end and would report cells the segment never reaches.
    const int rowsToEnd = std::abs(int(std::floor(v1 / c)) - int(std::floor(v0 / c)));
    const int columns = int(std::floor(du / c)) + 1;
    int rows = 0;
    for (int column = 0; column < columns; ++column)
    {
        const float u = u0 + stepU * float(column);
        const float v = v0 + stepV * float(rows);
        if (!OnPoint(toPoint(u, v)))
            return false;
        side_ = majorSide;
        err += dv;
        if (2.0f * err >= du && rows < rowsToEnd)
        {
            const float e2 = 2.0f * ((c / 2.0f - fu) * dv / c + (err - dv));
            const bool columnFirst = e2 < du;
            side_ = columnFirst ? majorSide : minorSide;
            if (!OnPoint(columnFirst ? toPoint(u + stepU, v) : toPoint(u, v + stepV)))
                return false;
            ++rows;
            err -= du;
            side_ = du > e2 ? minorSide : majorSide;
        }
    }
    return OnPoint(to);
}

} // namespace SPM

#pragma once

#include "math/SPM/V2d.h"

#include <vector>

namespace SPM
{

// A 45-degree direction sector: 0 is +y, 2 is -x, 4 is -y, 6 is +x.
struct Octant
{
    int Value = 0;

    Octant& SetFromAngle(float degrees);
    Octant& SetFromDirection(const V2d& direction);
    // Wraps both into 0..7 first.
    static bool IsEqual(Octant& a, Octant& b);
};

// Positive for counter-clockwise vertices in a y-up frame.
float ComputeSignedArea(const std::vector<V2d>& polygon);
// Edges and corners count as inside.
bool IsPointInTriangle2D(const V2d& p, const V2d& a, const V2d& b, const V2d& c);

} // namespace SPM

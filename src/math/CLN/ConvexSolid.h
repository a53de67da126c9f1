#pragma once

#include "math/SPM/V3d.h"

#include <vector>

namespace CLN
{

// Plane n . p + d = 0; the solid lies where n . p + d <= 0.
struct SolidPlane
{
    SPM::V3d Normal;
    float Offset = 0.0f;

    float Distance(const SPM::V3d& p) const { return Normal.Dot(p) + Offset; }
};

// Convex solid of faces, each a loop of vertex indices wound counter-clockwise about its outward
// plane normal. Small by design: the skin-width path never holds more than kMaxElements of either.
class ConvexSolid
{
public:
    static constexpr std::size_t kMaxElements = 256;

    struct Face
    {
        std::vector<int> Loop;
        SolidPlane Plane;
    };

    static ConvexSolid MakeBox(const SPM::V3d& min, const SPM::V3d& max);

    // Keeps the part where plane.Distance(p) <= 0; vertices within tolerance of the plane count as on
    // it. False, leaving this solid unchanged, when the cut leaves nothing or a broken solid.
    bool Cut(const SolidPlane& plane, float tolerance);
    // Every edge has its opposite, every corner lies on its faces' planes and turns with the normal.
    bool IsIntact(float tolerance) const;
    float GreatestExcess(const SolidPlane& plane) const;

    std::vector<SPM::V3d> Vertices;
    std::vector<Face> Faces;
};

} // namespace CLN

#pragma once

#include "math/CLN/GeometricPairVisitor.h"

namespace CLN
{
// Origin, unit Direction and Length. A Length of kUnboundedLength or more is a ray
// where the segment-sphere test says so.
class Segment final : public GeometricObject_ABC
{
public:
    static constexpr float kUnboundedLength = 3.4028235e38f;

    Segment() = default;
    // Stored as given: the direction is not normalised.
    Segment(const SPM::V3d& origin, const SPM::V3d& direction, float length)
        : Origin(origin), Direction(direction), Length(length)
    {
    }

    CLN_DEFINE_DISPATCH(Segment)

    // Two equal points give a zero direction and length.
    void Set(const SPM::V3d& from, const SPM::V3d& to);
    SPM::V3d GetEnd() const { return Origin + Direction * Length; }
    SPM::V3d GetMiddle() const { return Origin + Direction * (Length * 0.5f); }
    // Picking sorts what the segment hits by this distance.
    float GetDistanceFromOrigin(const SPM::V3d& point) const { return (point - Origin).Length(); }

    // The closest points of two segments, each parameter clamped on its own.
    static void GetClosestPoints(const Segment& s0, const Segment& s1, SPM::V3d& p0, SPM::V3d& p1);

    SPM::V3d Origin;
    SPM::V3d Direction;
    float Length = 0.0f;
};

// Three vertices; the only pairs that read one are with a segment.
class Triangle final : public GeometricObject_ABC
{
public:
    Triangle() = default;
    Triangle(const SPM::V3d& v0, const SPM::V3d& v1, const SPM::V3d& v2) : V0(v0), V1(v1), V2(v2) {}

    CLN_DEFINE_DISPATCH(Triangle)

    SPM::V3d V0;
    SPM::V3d V1;
    SPM::V3d V2;
};
} // namespace CLN

// The picking segment the simulation fills; it takes no part in the dispatch.
class CLN_Segment
{
public:
    virtual ~CLN_Segment() = default;

    SPM::V3d Origin;
    SPM::V3d Direction;
    float Length = 0.0f;
};

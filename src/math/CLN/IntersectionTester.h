#pragma once

#include "math/CLN/Volumes.h"

namespace CLN
{
// Whether two shapes intersect, in either order. Each implemented visit clears the flag first;
// the pairs not listed here (any frustum, most capsule and cylinder pairs) answer false.
class IntersectionTester : public SymmetricPairVisitor
{
public:
    void VisitSegmentTriangle(const Segment& segment, const Triangle& triangle) override;
    void VisitSegmentSphere(const Segment& segment, const Sphere& sphere) override;
    void VisitSegmentAABox(const Segment& segment, const AABox& box) override;
    void VisitSegmentOBox(const Segment& segment, const OBox& box) override;
    void VisitSegmentAACylinder(const Segment& segment, const AACylinder& cylinder) override;
    void VisitSegmentCapsule(const Segment& segment, const Capsule& capsule) override;
    void VisitSphereSphere(const Sphere& first, const Sphere& second) override;
    void VisitSphereAABox(const Sphere& sphere, const AABox& box) override;
    void VisitSphereOBox(const Sphere& sphere, const OBox& box) override;
    void VisitSphereAACylinder(const Sphere& sphere, const AACylinder& cylinder) override;
    void VisitSphereCapsule(const Sphere& sphere, const Capsule& capsule) override;
    void VisitAABoxAABox(const AABox& first, const AABox& second) override;
    void VisitAABoxOBox(const AABox& first, const OBox& second) override;
    void VisitAABoxAACylinder(const AABox& box, const AACylinder& cylinder) override;
    void VisitOBoxOBox(const OBox& first, const OBox& second) override;
    void VisitAACylinderAACylinder(const AACylinder& first, const AACylinder& second) override;

    bool Intersect = false;
};

bool TestIntersection(const GeometricObject_ABC& a, const GeometricObject_ABC& b);

// The box as an oriented box with the identity orientation.
OBox MakeOBox(const AABox& box);

// The closest points of a segment and an oriented box.
void ComputeSegmentOBoxClosestPoints(const OBox& box, const Segment& segment, SPM::V3d& segmentPoint,
                                     SPM::V3d& boxPoint);
} // namespace CLN

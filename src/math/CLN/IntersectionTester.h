#pragma once

#include "math/CLN/Volumes.h"

namespace CLN
{
// Whether two shapes intersect. Each implemented visit clears the flag first;
// the pairs not listed here (any frustum, most capsule and cylinder pairs) answer false.
class IntersectionTester : public GeometricPairAssertVisitor
{
public:
    void VisitSegmentTriangle(const Segment& segment, const Triangle& triangle) override;
    void VisitSegmentSphere(const Segment& segment, const Sphere& sphere) override;
    void VisitSegmentAABox(const Segment& segment, const AABox& box) override;
    void VisitSegmentOBox(const Segment& segment, const OBox& box) override;
    void VisitSegmentAACylinder(const Segment& segment, const AACylinder& cylinder) override;
    void VisitSegmentCapsule(const Segment& segment, const Capsule& capsule) override;
    void VisitTriangleSegment(const Triangle& triangle, const Segment& segment) override;
    void VisitSphereSegment(const Sphere& sphere, const Segment& segment) override;
    void VisitSphereSphere(const Sphere& first, const Sphere& second) override;
    void VisitSphereAABox(const Sphere& sphere, const AABox& box) override;
    void VisitSphereOBox(const Sphere& sphere, const OBox& box) override;
    void VisitSphereAACylinder(const Sphere& sphere, const AACylinder& cylinder) override;
    void VisitSphereCapsule(const Sphere& sphere, const Capsule& capsule) override;
    void VisitAABoxSegment(const AABox& box, const Segment& segment) override;
    void VisitAABoxSphere(const AABox& box, const Sphere& sphere) override;
    void VisitAABoxAABox(const AABox& first, const AABox& second) override;
    void VisitAABoxOBox(const AABox& first, const OBox& second) override;
    void VisitAABoxAACylinder(const AABox& box, const AACylinder& cylinder) override;
    void VisitOBoxSegment(const OBox& box, const Segment& segment) override;
    void VisitOBoxSphere(const OBox& box, const Sphere& sphere) override;
    void VisitOBoxAABox(const OBox& first, const AABox& second) override;
    void VisitOBoxOBox(const OBox& first, const OBox& second) override;
    void VisitAACylinderSegment(const AACylinder& cylinder, const Segment& segment) override;
    void VisitAACylinderSphere(const AACylinder& cylinder, const Sphere& sphere) override;
    void VisitAACylinderAABox(const AACylinder& cylinder, const AABox& box) override;
    void VisitAACylinderAACylinder(const AACylinder& first, const AACylinder& second) override;
    void VisitCapsuleSegment(const Capsule& capsule, const Segment& segment) override;
    void VisitCapsuleSphere(const Capsule& capsule, const Sphere& sphere) override;

    bool Intersect = false;
};

bool TestIntersection(const GeometricObject_ABC& a, const GeometricObject_ABC& b);

// The box as an oriented box with the identity orientation.
OBox MakeOBox(const AABox& box);

// The closest points of a segment and an oriented box.
void ComputeSegmentOBoxClosestPoints(const OBox& box, const Segment& segment, SPM::V3d& segmentPoint,
                                     SPM::V3d& boxPoint);
} // namespace CLN

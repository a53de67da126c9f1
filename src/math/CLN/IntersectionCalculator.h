#pragma once

#include "math/CLN/Contact.h"
#include "math/CLN/Volumes.h"

namespace CLN
{
// Where two shapes touch. Each implemented visit empties the list first; box pairs give
// up to eight contacts, every other pair at most one.
class IntersectionCalculator : public GeometricPairAssertVisitor
{
public:
    void VisitSegmentTriangle(const Segment& segment, const Triangle& triangle) override;
    void VisitSegmentSphere(const Segment& segment, const Sphere& sphere) override;
    void VisitSegmentAABox(const Segment& segment, const AABox& box) override;
    void VisitSegmentOBox(const Segment& segment, const OBox& box) override;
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
    void VisitAABoxCapsule(const AABox& box, const Capsule& capsule) override;
    void VisitOBoxSegment(const OBox& box, const Segment& segment) override;
    void VisitOBoxSphere(const OBox& box, const Sphere& sphere) override;
    void VisitOBoxAABox(const OBox& first, const AABox& second) override;
    void VisitOBoxOBox(const OBox& first, const OBox& second) override;
    void VisitOBoxCapsule(const OBox& box, const Capsule& capsule) override;
    void VisitAACylinderSphere(const AACylinder& cylinder, const Sphere& sphere) override;
    void VisitAACylinderAACylinder(const AACylinder& first, const AACylinder& second) override;
    void VisitCapsuleSegment(const Capsule& capsule, const Segment& segment) override;
    void VisitCapsuleSphere(const Capsule& capsule, const Sphere& sphere) override;
    void VisitCapsuleAABox(const Capsule& capsule, const AABox& box) override;
    void VisitCapsuleOBox(const Capsule& capsule, const OBox& box) override;
    void VisitCapsuleCapsule(const Capsule& first, const Capsule& second) override;

    // Kept between visits so that the storage stops growing.
    ContactList Contacts;

private:
    void Add(const SPM::V3d& position, const SPM::V3d& normal, float depth);
    // The contact of the reversed pair, with its normal turned round.
    void NegateNormals();
    // The entry into the sphere, or with leaving the exit from it.
    void SegmentSphere(const Segment& segment, const Sphere& sphere, bool leaving);
    void SegmentBox(const Segment& segment, const SPM::V3d& center, const SPM::Mtx3& axes, const SPM::V3d& halfSize);
    void SphereBox(const Sphere& sphere, const SPM::V3d& center, const SPM::Mtx3& axes, const SPM::V3d& halfSize);
};

// The first contact of the pair through one calculator shared by every call: main thread only.
bool ComputeIntersection(const GeometricObject_ABC& a, const GeometricObject_ABC& b, Contact& contact);
} // namespace CLN

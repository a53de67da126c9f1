#pragma once

#include "math/CLN/Contact.h"
#include "math/CLN/Volumes.h"

namespace CLN
{
// Where two shapes touch; each normal points from the second shape towards the first.
// Every visit empties the list first, so a pair not implemented gives none.
// Box pairs give up to eight contacts, every other pair at most one.
class IntersectionCalculator : public SymmetricPairVisitor
{
public:
    void VisitSegmentTriangle(const Segment& segment, const Triangle& triangle) override;
    void VisitSegmentSphere(const Segment& segment, const Sphere& sphere) override;
    void VisitSegmentAABox(const Segment& segment, const AABox& box) override;
    void VisitSegmentOBox(const Segment& segment, const OBox& box) override;
    void VisitSegmentCapsule(const Segment& segment, const Capsule& capsule) override;
    void VisitSphereSphere(const Sphere& first, const Sphere& second) override;
    void VisitSphereAABox(const Sphere& sphere, const AABox& box) override;
    void VisitSphereOBox(const Sphere& sphere, const OBox& box) override;
    void VisitSphereAACylinder(const Sphere& sphere, const AACylinder& cylinder) override;
    void VisitSphereCapsule(const Sphere& sphere, const Capsule& capsule) override;
    void VisitAABoxAABox(const AABox& first, const AABox& second) override;
    void VisitAABoxOBox(const AABox& first, const OBox& second) override;
    void VisitAABoxCapsule(const AABox& box, const Capsule& capsule) override;
    void VisitOBoxOBox(const OBox& first, const OBox& second) override;
    void VisitOBoxCapsule(const OBox& box, const Capsule& capsule) override;
    void VisitAACylinderAACylinder(const AACylinder& first, const AACylinder& second) override;
    void VisitCapsuleCapsule(const Capsule& first, const Capsule& second) override;

    // Kept between visits so that the storage stops growing.
    ContactList Contacts;

protected:
    void UnknownPair() override;
    // The contacts of the reversed pair: the same points, the normals turned round.
    void ReverseResult() override;

private:
    void Add(const SPM::V3d& position, const SPM::V3d& normal, float depth);
    // The entry into the sphere, or with leaving the exit from it.
    void SegmentSphere(const Segment& segment, const Sphere& sphere, bool leaving);
    void SegmentBox(const Segment& segment, const SPM::V3d& center, const SPM::Mtx3& axes, const SPM::V3d& halfSize);
    void SphereBox(const Sphere& sphere, const SPM::V3d& center, const SPM::Mtx3& axes, const SPM::V3d& halfSize);
};

// The first contact of the pair through one calculator shared by every call: main thread only.
bool ComputeIntersection(const GeometricObject_ABC& a, const GeometricObject_ABC& b, Contact& contact);
} // namespace CLN

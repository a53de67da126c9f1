#include "math/CLN/VisibilityTester.h"

namespace CLN
{
int TestVisibility(const GeometricObject_ABC& a, const GeometricObject_ABC& b)
{
    VisibilityTester tester;
    a.Accept(tester, b);
    return tester.Classification;
}

void VisibilityTester::VisitFrustumSphere(const Frustum& frustum, const Sphere& sphere)
{
    Classification = Frustum::ClassifySphere(frustum, sphere);
}

void VisibilityTester::VisitFrustumAABox(const Frustum& frustum, const AABox& box)
{
    Classification = Frustum::ClassifyAABox(box, frustum);
}

void VisibilityTester::VisitFrustumOBox(const Frustum& frustum, const OBox& box)
{
    VisitFrustumSphere(frustum, box.BoundingSphere);
}

void VisibilityTester::VisitFrustumAACylinder(const Frustum& frustum, const AACylinder& cylinder)
{
    VisitFrustumSphere(frustum, cylinder.BoundingSphere);
}

void VisibilityTester::VisitFrustumFrustum(const Frustum& frustum, const Frustum& other)
{
    VisitFrustumSphere(frustum, other.BoundingSphere);
}

void VisibilityTester::VisitFrustumCapsule(const Frustum& frustum, const Capsule& capsule)
{
    VisitFrustumSphere(frustum, capsule.BoundingSphere);
}

void VisibilityTester::VisitSphereFrustum(const Sphere& sphere, const Frustum& frustum)
{
    VisitFrustumSphere(frustum, sphere);
}

void VisibilityTester::VisitAABoxFrustum(const AABox& box, const Frustum& frustum)
{
    VisitFrustumAABox(frustum, box);
}

void VisibilityTester::VisitOBoxFrustum(const OBox& box, const Frustum& frustum)
{
    VisitFrustumOBox(frustum, box);
}

void VisibilityTester::VisitAACylinderFrustum(const AACylinder& cylinder, const Frustum& frustum)
{
    VisitFrustumAACylinder(frustum, cylinder);
}

void VisibilityTester::VisitCapsuleFrustum(const Capsule& capsule, const Frustum& frustum)
{
    VisitFrustumCapsule(frustum, capsule);
}
} // namespace CLN

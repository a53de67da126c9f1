/*
 * Fills VisibilityTester's Classification for frustum pairs. Spheres and axis-aligned boxes use
 * the frustum's own tests, and the other volumes, including a second frustum, are tested through
 * their bounding spheres.
 */
#include "math/CLN/VisibilityTester.h"

namespace CLN
{
int TestVisibility(const GeometricObject_ABC& a, const GeometricObject_ABC& b)
{
    VisibilityTester tester;
    a.Accept(tester, b);
    // Stays kOutside when the pair reaches no overridden visit.
    return tester.Classification;
}

void VisibilityTester::VisitSphereFrustum(const Sphere& sphere, const Frustum& frustum)
{
    Classification = Frustum::ClassifySphere(frustum, sphere);
}

void VisibilityTester::VisitAABoxFrustum(const AABox& box, const Frustum& frustum)
{
    Classification = Frustum::ClassifyAABox(box, frustum);
}

void VisibilityTester::VisitOBoxFrustum(const OBox& box, const Frustum& frustum)
{
    VisitSphereFrustum(box.BoundingSphere, frustum);
}

void VisibilityTester::VisitAACylinderFrustum(const AACylinder& cylinder, const Frustum& frustum)
{
    VisitSphereFrustum(cylinder.BoundingSphere, frustum);
}

void VisibilityTester::VisitFrustumFrustum(const Frustum& frustum, const Frustum& other)
{
    // The second frustum is reduced to its bounding sphere and tested against the first.
    VisitSphereFrustum(other.BoundingSphere, frustum);
}

void VisibilityTester::VisitFrustumCapsule(const Frustum& frustum, const Capsule& capsule)
{
    VisitSphereFrustum(capsule.BoundingSphere, frustum);
}
} // namespace CLN

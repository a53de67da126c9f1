#pragma once

#include "math/CLN/FrustumBoxClassifier.h"
#include "math/CLN/Volumes.h"

#include <typeinfo>

namespace CLN
{
// How a volume lies against a frustum (Visibility), from either side of the pair;
// everything but the frustum's own sphere and box tests goes by bounding spheres.
class VisibilityTester : public SymmetricPairVisitor
{
public:
    void VisitSphereFrustum(const Sphere& sphere, const Frustum& frustum) override;
    void VisitAABoxFrustum(const AABox& box, const Frustum& frustum) override;
    void VisitOBoxFrustum(const OBox& box, const Frustum& frustum) override;
    void VisitAACylinderFrustum(const AACylinder& cylinder, const Frustum& frustum) override;
    void VisitFrustumFrustum(const Frustum& frustum, const Frustum& other) override;
    void VisitFrustumCapsule(const Frustum& frustum, const Capsule& capsule) override;

    int Classification = kOutside;
};

int TestVisibility(const GeometricObject_ABC& a, const GeometricObject_ABC& b);

// TestVisibility(frustum, volume) without the double dispatch, for culling loops: only a box
// looks past its bounding sphere.
inline int ClassifyVolume(const Frustum& frustum, const Volume_ABC& volume)
{
    if (typeid(volume) == typeid(AABox))
        return Frustum::ClassifyAABox(static_cast<const AABox&>(volume), frustum);
    return Frustum::ClassifySphere(frustum, volume.GetBoundingSphere());
}

// Whether ClassifyVolume would answer kOutside, testing only the planes set in `planes` (see
// Frustum::ClassifyBox): a plane that holds the volume's container whole holds the volume.
// Boxes go through the classifier built for the frustum.
inline bool IsOutside(const FrustumBoxClassifier& boxes, const Frustum& frustum, const Volume_ABC& volume,
                      unsigned planes)
{
    if (typeid(volume) == typeid(AABox))
    {
        const AABox& box = static_cast<const AABox&>(volume);
        return boxes.Classify(box.BoundingSphere.Center, box.HalfSize, planes) == kOutside;
    }
    return Frustum::ClassifySphere(frustum, volume.GetBoundingSphere(), planes) == kOutside;
}
} // namespace CLN

/*
 * Builds a frustum's six inward planes and its bounding volumes from a camera by unprojecting the
 * viewport corners at the near and far distances. It also tests points against those planes.
 */
#include "math/CLN/Frustum.h"

#include "math/SPM/Camera.h"

namespace CLN
{
bool Frustum::Contains(const SPM::V3d& point) const
{
    // The test is written negated, so a point whose distance is NaN counts as outside.
    for (const SPM::Plane& plane : Plane)
        if (!(plane.Normal.Dot(point) >= plane.Distance))
            return false;
    return true;
}

void Frustum::SetFromCamera(Frustum& frustum, SPM::Camera& camera)
{
    const float width = camera.Width;
    const float height = camera.Height;
    if (width == 0.0f || height == 0.0f)
        return;

    SPM::Mtx4 inverseScreen;
    // Inverted once and shared by all eight unprojections.
    inverseScreen.Invert(camera.ComputeScreenMatrix());

    static const float kOffsets[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    SPM::BoxCorners corners;
    for (int i = 0; i < 4; ++i)
    {
        // The pixel corners go (width, height), (0, height), (0, 0), (width, 0). Near points fill
        // slots 0 to 3 and far points fill slots 4 to 7.
        const SPM::V2d pixel(width * 0.5f + kOffsets[i][0] * width * 0.5f,
                             height * 0.5f + kOffsets[i][1] * height * 0.5f);
        corners[i] = camera.Unproject(pixel, camera.Near, inverseScreen);
        corners[i + 4] = camera.Unproject(pixel, camera.Far, inverseScreen);
    }
    SPM::V3d min, max;
    SPM::ComputeBounds(corners, min, max);

    const SPM::V3d* n = corners.data();
    const SPM::V3d* f = corners.data() + 4;
    // Each plane from (a, b, c) has the normal (a - c) x (b - c), pointing inwards.
    const SPM::V3d planePoints[6][3] = {{n[1], f[2], n[2]}, {n[3], f[0], n[0]}, {n[0], f[0], n[1]},
                                        {n[2], f[3], n[3]}, {n[3], n[0], n[1]}, {f[0], f[3], f[1]}};
    for (int k = 0; k < 6; ++k)
        frustum.Plane[k].SetFromPoints(planePoints[k][1], planePoints[k][0], planePoints[k][2]);

    frustum.HalfSize = (max - min) * 0.5f;
    frustum.BoundingSphere.Set(min + frustum.HalfSize, frustum.HalfSize.Length());
}
} // namespace CLN

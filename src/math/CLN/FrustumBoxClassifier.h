#pragma once

#include "math/CLN/Frustum.h"
#include "math/CLN/Lanes.h"

#include <cmath>

namespace CLN
{
// Frustum::ClassifyBox four planes at a time and without a branch per plane, whose outcomes a
// culling walk cannot predict: a walk builds one per frustum and classifies every cell with it.
// Each lane does the scalar test's operations in the scalar order, so the answers are the same.
class FrustumBoxClassifier
{
public:
    explicit FrustumBoxClassifier(const Frustum& frustum)
    {
        for (int k = 0; k < 8; ++k)
        {
            // The two spare lanes hold every box whole, and no plane bit names them.
            const SPM::V3d normal = k < 6 ? frustum.Plane[k].Normal : SPM::V3d(0.0f, 0.0f, 0.0f);
            const int half = k / 4;
            const int lane = k % 4;
            normalX_[half][lane] = normal.x;
            normalY_[half][lane] = normal.y;
            normalZ_[half][lane] = normal.z;
            reachX_[half][lane] = std::fabs(normal.x);
            reachY_[half][lane] = std::fabs(normal.y);
            reachZ_[half][lane] = std::fabs(normal.z);
            distance_[half][lane] = k < 6 ? frustum.Plane[k].Distance : -1.0f;
        }
    }

    int Classify(const SPM::V3d& center, const SPM::V3d& halfSize, unsigned& planes) const
    {
        unsigned outside = 0;
        unsigned whole = 0;
        TestHalf<0>(center, halfSize, outside, whole);
        TestHalf<1>(center, halfSize, outside, whole);
        if (outside & planes)
            return kOutside;
        planes &= ~whole;
        return planes == 0 ? kInside : kIntersecting;
    }

private:
    // Planes 4 * half to 4 * half + 3, written out for each half so that the shifts are constants.
    template <int half>
    void TestHalf(const SPM::V3d& center, const SPM::V3d& halfSize, unsigned& outside, unsigned& whole) const
    {
        const Lanes::Float4 s =
            (normalX_[half] * center.x + normalY_[half] * center.y + normalZ_[half] * center.z) - distance_[half];
        const Lanes::Float4 reach = reachX_[half] * halfSize.x + reachY_[half] * halfSize.y + reachZ_[half] * halfSize.z;
        outside |= Lanes::Bits(s + reach < 0.0f) << (4 * half);
        whole |= Lanes::Bits(s - reach >= 0.0f) << (4 * half);
    }

    Lanes::Float4 normalX_[2];
    Lanes::Float4 normalY_[2];
    Lanes::Float4 normalZ_[2];
    Lanes::Float4 reachX_[2];
    Lanes::Float4 reachY_[2];
    Lanes::Float4 reachZ_[2];
    Lanes::Float4 distance_[2];
};
} // namespace CLN

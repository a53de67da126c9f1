#pragma once

#include "math/SPM/Quat.h"

namespace MDL
{

// The value of a skeletal animation key.
struct AnimKey
{
    SPM::V3d Position;
    SPM::Quat Rotation;

    // Position linear, rotation spherical along the shorter arc.
    static void Interpolate(const AnimKey& k0, const AnimKey& k1, float t, AnimKey& out)
    {
        out.Position = SPM::V3d::Lerp(k0.Position, k1.Position, t);
        out.Rotation = SPM::Quat::Slerp(k0.Rotation, k1.Rotation, t);
    }
};

// The linear blend of animation tracks.
inline AnimKey InterpolateLinear(const AnimKey& a, const AnimKey& b, float u)
{
    AnimKey out;
    AnimKey::Interpolate(a, b, u, out);
    return out;
}

} // namespace MDL

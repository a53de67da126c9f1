#pragma once

#include "math/SPM/Quat.h"

namespace MDL
{

// The value of a skeletal animation key: a bone's position and rotation relative to its parent
// (or to the model's root in model space).
struct AnimKey
{
    SPM::V3d Position;
    SPM::Quat Rotation{0.0f, 0.0f, 0.0f, 1.0f};

    // Position 0 and the identity rotation.
    static const AnimKey& GetDefault()
    {
        static const AnimKey key;
        return key;
    }
    // All seven floats 0: the start of a weighted sum.
    static const AnimKey& GetZero()
    {
        static const AnimKey key{SPM::V3d(), SPM::Quat()};
        return key;
    }

    // Position linear, rotation spherical along the shorter arc.
    static void Interpolate(const AnimKey& k0, const AnimKey& k1, float t, AnimKey& out)
    {
        out.Position = SPM::V3d::Lerp(k0.Position, k1.Position, t);
        out.Rotation = SPM::Quat::Slerp(k0.Rotation, k1.Rotation, t);
    }

    // The child key expressed in the parent key's frame: the parent's rotation applied after the child's.
    static AnimKey Compose(const AnimKey& parent, const AnimKey& child)
    {
        return {parent.Rotation.RotateVector(child.Position) + parent.Position, parent.Rotation * child.Rotation};
    }
};

// The linear blend of animation tracks, with exact ends for the rotation as for the
// position: a track sampled past its last key holds it instead of turning on.
inline AnimKey InterpolateLinear(const AnimKey& a, const AnimKey& b, float u)
{
    if (u <= 0.0001f)
        return a;
    if (u >= 0.9999f)
        return b;
    AnimKey out;
    AnimKey::Interpolate(a, b, u, out);
    return out;
}

} // namespace MDL

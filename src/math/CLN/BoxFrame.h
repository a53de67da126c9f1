#pragma once

#include "math/CLN/OBox.h"

namespace CLN
{
// Vectors of world space expressed on a box's axes and back again.
struct BoxFrame
{
    explicit BoxFrame(const SPM::Mtx3& axes) : Axes{axes.right, axes.up, axes.at} {}

    SPM::V3d ToBox(const SPM::V3d& v) const { return {Axes[0].Dot(v), Axes[1].Dot(v), Axes[2].Dot(v)}; }
    SPM::V3d ToWorld(const SPM::V3d& v) const { return Axes[0] * v.x + Axes[1] * v.y + Axes[2] * v.z; }
    const SPM::V3d& Axis(int k) const { return Axes[k]; }

    SPM::V3d Axes[3];
};

// The two other axes of axis k, in cyclic order.
constexpr int kNextAxis[3] = {1, 2, 0};
constexpr int kPreviousAxis[3] = {2, 0, 1};

// The components of a vector as an array, for loops over the three axes.
struct Components
{
    explicit Components(const SPM::V3d& v) : c{v.x, v.y, v.z} {}
    float operator[](int k) const { return c[k]; }

    float c[3];
};

inline float Component(const SPM::V3d& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

inline float& Component(SPM::V3d& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
} // namespace CLN

#pragma once

#include "math/CLN/OBox.h"

namespace CLN
{
// Vectors of world space expressed on a box's axes and back again.
struct BoxFrame
{
    explicit BoxFrame(const SPM::Mtx3& axes) : Axes(axes) {}

    SPM::V3d ToBox(const SPM::V3d& v) const { return {Axes.right.Dot(v), Axes.up.Dot(v), Axes.at.Dot(v)}; }
    SPM::V3d ToWorld(const SPM::V3d& v) const { return Axes.right * v.x + Axes.up * v.y + Axes.at * v.z; }
    const SPM::V3d& Axis(int k) const { return k == 0 ? Axes.right : k == 1 ? Axes.up : Axes.at; }

    const SPM::Mtx3& Axes;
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

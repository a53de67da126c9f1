/*
 * Shared gtest helpers for the math tests. They compare vectors per component within a tolerance,
 * 3×3 matrices by their right, up and at rows, transforms by rotation and then position, and
 * quaternions up to sign. Each check reports per component, so a failure names the coordinate.
 */
#pragma once

#include "math/SPM/Mtx4.h"
#include "math/SPM/Quat.h"

#include <gtest/gtest.h>

inline void ExpectNear(const SPM::V3d& expected, const SPM::V3d& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void ExpectNear(const SPM::Mtx3& expected, const SPM::Mtx3& actual, float tolerance = 1e-5f)
{
    ExpectNear(expected.right, actual.right, tolerance);
    ExpectNear(expected.up, actual.up, tolerance);
    ExpectNear(expected.at, actual.at, tolerance);
}

inline void ExpectNear(const SPM::Mtx4& expected, const SPM::Mtx4& actual, float tolerance = 1e-5f)
{
    ExpectNear(expected.rot, actual.rot, tolerance);
    ExpectNear(expected.pos, actual.pos, tolerance);
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const SPM::Quat& expected, const SPM::Quat& actual, float tolerance = 1e-5f)
{
    // For example, (0,0,0,1) against (0,0,0,−1) has a dot of −1, so the second is negated and the
    // two match.
    const SPM::Quat q = expected.Dot(actual) < 0.0f ? -actual : actual;
    ExpectNear(expected.ImaginaryPart, q.ImaginaryPart, tolerance);
    EXPECT_NEAR(expected.RealPart, q.RealPart, tolerance);
}

#pragma once

#include "math/CLN/Volumes.h"

#include <array>
#include <memory>
#include <vector>

// One overlapping object of each dispatch type, all around the origin.
struct ShapeSet
{
    ShapeSet();
    const CLN::GeometricObject_ABC& operator[](int typeIndex) const { return *objects[typeIndex]; }

    CLN::Segment segment;
    CLN::Triangle triangle;
    CLN::Sphere sphere;
    CLN::AABox box;
    CLN::OBox obox;
    CLN::AACylinder cylinder;
    CLN::Frustum frustum;
    CLN::Capsule capsule;
    std::array<const CLN::GeometricObject_ABC*, 8> objects;
};

// The box -h..h about the origin as six inward planes.
CLN::Frustum MakeBoxFrustum(const SPM::V3d& halfSize);

CLN::OBox MakeOBox(const SPM::V3d& center, const SPM::V3d& size, float pitch, float yaw, float roll);

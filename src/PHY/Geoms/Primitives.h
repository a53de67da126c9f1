#pragma once

#include "PHY/Geoms/Geom.h"
#include "math/SPM/V3d.h"

namespace PHY::Geoms
{
// The simple shapes. Their definitions check the sizes first: ODE ends the process on
// a negative one.
class Sphere : public Geom
{
public:
    explicit Sphere(float radius);
    void DrawShape() override;
    float PointDepth(float x, float y, float z) const override;
};

class Box : public Geom
{
public:
    Box(float lengthX, float lengthY, float lengthZ);
    // The twelve edges.
    void DrawShape() override;
    float PointDepth(float x, float y, float z) const override;
};

// A capsule along the local z axis.
class CappedCylinder : public Geom
{
public:
    CappedCylinder(float radius, float length);
    // Circles around both cap centres and the axis between them.
    void DrawShape() override;
    float PointDepth(float x, float y, float z) const override;
};

// a x + b y + c z = d; it cannot be placed and reports the identity.
class Plane : public Geom
{
public:
    Plane(float a, float b, float c, float d);
    SPM::Mtx4 GetWorldMatrix() const override;
    void SetWorldMatrix(const SPM::Mtx4&) override {}
    float PointDepth(float x, float y, float z) const override;
};

// A ray placed only by its origin and direction.
class Ray : public Geom
{
public:
    explicit Ray(float length);
    // A ray definition also sets the origin, the direction and the length.
    void SetDefinition(GeomDef* definition) override;
    // Its length along the local z axis.
    void DrawShape() override;
    // Origin and the rotation taking +z onto the direction.
    SPM::Mtx4 GetWorldMatrix() const override;
    void SetWorldMatrix(const SPM::Mtx4&) override {}
    float PointDepth(float, float, float) const override { return -1.0f; }

    // Each keeps the other part; a value ODE cannot take is refused and reported.
    void SetOrigin(float x, float y, float z);
    void SetDirection(float x, float y, float z);
    void SetLength(float length);

private:
    void Get(SPM::V3d& origin, SPM::V3d& direction) const;
};
} // namespace PHY::Geoms

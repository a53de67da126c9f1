/*
 * Wraps ODE's sphere, box, capsule, plane and ray geoms, each created in no space and given its
 * debug colour. DrawShape sets the debug world transform from GetWorldMatrix and then draws in
 * local coordinates, reading the current sizes back from ODE. PointDepth forwards to ODE's
 * point-depth queries. A ray is placed by SetOrigin, SetDirection and SetLength. Each of these
 * reads the current ray back so that only its own part changes, and refuses a value ODE cannot
 * take. SetDefinition with a RayDef applies all three.
 */
#include "PHY/Geoms/Primitives.h"

#include "PHY/DebugDrawing.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/Guards.h"
#include "core/SYS/Report.h"
#include "math/SPM/Quat.h"

namespace PHY::Geoms
{
namespace
{
// Debug colours, ARGB.
constexpr uint32_t kSphereColour = 0xFF0000FFu;
constexpr uint32_t kBoxColour = 0xFFFFFFFFu;
constexpr uint32_t kCapsuleColour = 0xFFFFFF57u;
constexpr uint32_t kPlaneColour = 0xFFFF0000u;
constexpr uint32_t kRayColour = 0xFFFF0000u;
} // namespace

// A null space leaves the geom outside any space until it is added to one.
Sphere::Sphere(float radius) : Geom(kSphereColour, dCreateSphere(nullptr, radius)) {}

void Sphere::DrawShape()
{
    SetDebugWorldTransform(GetWorldMatrix());
    // The circles are centred on the local origin, which the world transform places at the
    // sphere's centre.
    DrawCircles({}, float(dGeomSphereGetRadius(GetOdeGeom())));
}

float Sphere::PointDepth(float x, float y, float z) const
{
    return float(dGeomSpherePointDepth(GetOdeGeom(), x, y, z));
}

Box::Box(float lengthX, float lengthY, float lengthZ) : Geom(kBoxColour, dCreateBox(nullptr, lengthX, lengthY, lengthZ))
{
}

void Box::DrawShape()
{
    SetDebugWorldTransform(GetWorldMatrix());
    dVector3 lengths;
    dGeomBoxGetLengths(GetOdeGeom(), lengths);
    // The half extents come from ODE's current lengths, so a box of lengths (2, 4, 6) spans ±1,
    // ±2, ±3.
    const SPM::V3d half = VectorFromOde(lengths) * 0.5f;
    // Corner i has bit 0, 1, 2 set for +x, +y, +z; an edge joins corners one bit apart.
    const auto corner = [&half](int i) {
        return SPM::V3d(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    };
    // Each edge is drawn once, from the corner whose bit is clear. Corner 0 joins 1, 2 and 4,
    // corner 7 adds none, and the counts add up to 12.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                AddLine(corner(i), corner(i | bit));
}

float Box::PointDepth(float x, float y, float z) const
{
    return float(dGeomBoxPointDepth(GetOdeGeom(), x, y, z));
}

CappedCylinder::CappedCylinder(float radius, float length)
    : Geom(kCapsuleColour, dCreateCapsule(nullptr, radius, length))
{
}

void CappedCylinder::DrawShape()
{
    SetDebugWorldTransform(GetWorldMatrix());
    dReal radius = 0.0, length = 0.0;
    dGeomCapsuleGetParams(GetOdeGeom(), &radius, &length);
    // The caps sit at ±length/2 on z. A length of 2 puts them at z = -1 and z = 1, and the line
    // between them is the axis.
    const SPM::V3d bottom(0.0f, 0.0f, float(-length / 2)), top(0.0f, 0.0f, float(length / 2));
    DrawCircles(bottom, float(radius));
    DrawCircles(top, float(radius));
    AddLine(bottom, top);
}

float CappedCylinder::PointDepth(float x, float y, float z) const
{
    return float(dGeomCapsulePointDepth(GetOdeGeom(), x, y, z));
}

Plane::Plane(float a, float b, float c, float d) : Geom(kPlaneColour, dCreatePlane(nullptr, a, b, c, d)) {}

SPM::Mtx4 Plane::GetWorldMatrix() const
{
    // The identity is returned because a plane cannot be placed; its position lives in its
    // equation.
    return SPM::Mtx4::GetIdentity();
}

float Plane::PointDepth(float x, float y, float z) const
{
    return float(dGeomPlanePointDepth(GetOdeGeom(), x, y, z));
}

Ray::Ray(float length) : Geom(kRayColour, dCreateRay(nullptr, length)) {}

void Ray::SetDefinition(GeomDef* definition)
{
    Geom::SetDefinition(definition);
    // A definition of another kind only reaches the base, and the ray keeps its current origin,
    // direction and length.
    if (auto* ray = dynamic_cast<RayDef*>(definition))
    {
        // Each part is checked on its own. A refused origin leaves the old one, while the
        // direction and length still apply.
        SetOrigin(ray->Origin.x, ray->Origin.y, ray->Origin.z);
        SetDirection(ray->Direction.x, ray->Direction.y, ray->Direction.z);
        SetLength(ray->Length);
    }
}

void Ray::DrawShape()
{
    SetDebugWorldTransform(GetWorldMatrix());
    // The line runs along local +z, and GetWorldMatrix turns +z onto the ray's direction.
    AddLine({}, {0.0f, 0.0f, float(dGeomRayGetLength(GetOdeGeom()))});
}

void Ray::Get(SPM::V3d& origin, SPM::V3d& direction) const
{
    dVector3 start, dir;
    dGeomRayGet(GetOdeGeom(), start, dir);
    // ODE's dReal values are narrowed to float.
    origin = {float(start[0]), float(start[1]), float(start[2])};
    direction = {float(dir[0]), float(dir[1]), float(dir[2])};
}

SPM::Mtx4 Ray::GetWorldMatrix() const
{
    SPM::V3d origin, direction;
    Get(origin, direction);
    // The rotation arc maps (0, 0, 1) onto the current direction, so the debug line follows the
    // ray.
    const SPM::Mtx3 rotation = SPM::Quat().SetRotationArc({0.0f, 0.0f, 1.0f}, direction).GetMatrix();
    return InParent(SPM::Mtx4(rotation, origin));
}

void Ray::SetOrigin(float x, float y, float z)
{
    // The check comes before anything is read or written, so a refused origin changes nothing.
    if (!IsFinite(SPM::V3d(x, y, z)))
    {
        SYS::Fail(SYS::Error, 0, "PHY: ray \"%s\" refuses an origin that is not finite; it stays", GetName().c_str());
        return;
    }
    // dGeomRaySet takes origin and direction together, so the current direction is read back and
    // passed unchanged.
    SPM::V3d origin, direction;
    Get(origin, direction);
    dGeomRaySet(GetOdeGeom(), x, y, z, direction.x, direction.y, direction.z);
}

void Ray::SetDirection(float x, float y, float z)
{
    // The zero vector is refused because ODE normalises the direction.
    if (!IsUsableDirection(SPM::V3d(x, y, z)))
    {
        SYS::Fail(SYS::Error, 0, "PHY: ray \"%s\" refuses the direction (%g, %g, %g); it stays", GetName().c_str(), x,
                  y, z);
        return;
    }
    SPM::V3d origin, direction;
    Get(origin, direction);
    dGeomRaySet(GetOdeGeom(), origin.x, origin.y, origin.z, x, y, z);
}

void Ray::SetLength(float length)
{
    // Written as !(length >= 0) so that NaN is refused as well as -1. A length of 0 passes.
    if (!(length >= 0.0f) || !IsFinite(length))
    {
        SYS::Fail(SYS::Error, 0, "PHY: ray \"%s\" refuses the length %g; it stays", GetName().c_str(), length);
        return;
    }
    dGeomRaySetLength(GetOdeGeom(), length);
}
} // namespace PHY::Geoms

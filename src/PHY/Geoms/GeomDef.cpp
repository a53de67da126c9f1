/*
 * Builds collision geoms from shape definitions, checking each definition's values before any ODE
 * call can see them. Each CreateGeom either reports through SYS::Fail and returns null, or returns
 * a new primitive, Transform or TriMesh that is not yet named, placed or put in a space. A
 * transform definition builds its inner geom first from the inner definition, names it after that
 * definition and hands it to a new Transform, which then owns it. A mesh definition must pass
 * HasConsistentArrays before the TriMesh is made, because that geom reads the definition's arrays.
 */
#include "PHY/Geoms/GeomDef.h"

#include "PHY/Geoms/Primitives.h"
#include "PHY/Geoms/Transform.h"
#include "PHY/Geoms/TriMesh.h"
#include "PHY/Guards.h"
#include "PHY/MaterialDef.h"
#include "core/SYS/Report.h"

#include <algorithm>
#include <cmath>

namespace PHY::Geoms
{
namespace
{
// Zero counts as a size. NaN fails the comparison and infinity fails IsFinite: -0.5 gives false, 0
// gives true.
bool IsSize(float value)
{
    return value >= 0.0f && IsFinite(value);
}
} // namespace

// Each definition starts with its own heap copy of the default material, so editing it leaves the
// shared default unchanged. SetMaterialDef only replaces this pointer.
GeomDef::GeomDef() : MaterialDef(new PHY::MaterialDef(PHY::MaterialDef::GetDefault())) {}

Geom* BoxDef::CreateGeom()
{
    // One bad axis refuses the whole box; a box of (1, -2, 1) makes no geom.
    if (!IsSize(Size.x) || !IsSize(Size.y) || !IsSize(Size.z))
    {
        SYS::Fail(SYS::Error, 0, "PHY: box \"%s\" has the size (%g, %g, %g); no geom", Name.c_str(), Size.x, Size.y,
                  Size.z);
        return nullptr;
    }
    return new Box(Size.x, Size.y, Size.z);
}

Geom* CapsuleDef::CreateGeom()
{
    // Both the radius and the length must pass before dCreateCapsule is reached.
    if (!IsSize(Rayon_) || !IsSize(Length_))
    {
        SYS::Fail(SYS::Error, 0, "PHY: capsule \"%s\" has the radius %g and length %g; no geom", Name.c_str(), Rayon_,
                  Length_);
        return nullptr;
    }
    return new CappedCylinder(Rayon_, Length_);
}

Geom* PlaneDef::CreateGeom()
{
    // Only finiteness is checked here, so a distance of any sign is accepted.
    if (!IsFinite(Normal) || !IsFinite(Distance))
    {
        SYS::Fail(SYS::Error, 0, "PHY: plane \"%s\" has values that are not finite; no geom", Name.c_str());
        return nullptr;
    }
    return new Plane(Normal.x, Normal.y, Normal.z, Distance);
}

Geom* RayDef::CreateGeom()
{
    if (!IsSize(Length))
    {
        SYS::Fail(SYS::Error, 0, "PHY: ray \"%s\" has the length %g; no geom", Name.c_str(), Length);
        return nullptr;
    }
    return new Ray(Length);
}

Geom* SphereDef::CreateGeom()
{
    if (!IsSize(Radius))
    {
        SYS::Fail(SYS::Error, 0, "PHY: sphere \"%s\" has the radius %g; no geom", Name.c_str(), Radius);
        return nullptr;
    }
    return new Sphere(Radius);
}

Geom* TransformDef::CreateGeom()
{
    if (!GeomDefTransformed)
    {
        SYS::Fail(SYS::Error, 0, "PHY: transform \"%s\" holds no geom definition; no geom", Name.c_str());
        return nullptr;
    }
    Geom* held = GeomDefTransformed->CreateGeom();
    // The inner CreateGeom has already reported its own failure, so this returns null without a
    // second report.
    if (!held)
        return nullptr;
    // The held geom takes the inner definition's name; the transform itself stays unnamed, like
    // every other CreateGeom result.
    held->SetName(GeomDefTransformed->Name);
    auto* transform = new Transform;
    transform->SetGeom(held);
    return transform;
}

bool TriMeshDef::HasConsistentArrays() const
{
    // Integer division: 9 doubles give 3 vertices, so every index must lie in 0..2.
    const size_t vertexCount = VerticesVector.size() / 3;
    // Normals come as three doubles per triangle, one number per index. For example, 6 indices
    // make 2 triangles and need 6 normal numbers, or none.
    const bool countsAgree = VerticesVector.size() % 3 == 0 && IndicesVector.size() % 3 == 0 &&
                             (NormalsVector.empty() || NormalsVector.size() == IndicesVector.size());
    const bool indicesInside =
        std::all_of(IndicesVector.begin(), IndicesVector.end(),
                    [vertexCount](int index) { return index >= 0 && size_t(index) < vertexCount; });
    // Both vertices and normals are stored as doubles, so the check is std::isfinite on doubles
    // and not the float IsFinite from the guards.
    const bool finite =
        std::all_of(VerticesVector.begin(), VerticesVector.end(), [](double v) { return std::isfinite(v); }) &&
        std::all_of(NormalsVector.begin(), NormalsVector.end(), [](double v) { return std::isfinite(v); });
    return countsAgree && indicesInside && finite;
}

Geom* TriMeshDef::CreateGeom()
{
    if (!HasConsistentArrays())
    {
        SYS::Fail(SYS::Error, 0,
                  "PHY: mesh \"%s\" has %zu vertex numbers, %zu indices and %zu normal numbers that do not make "
                  "a mesh; no geom",
                  Name.c_str(), VerticesVector.size(), IndicesVector.size(), NormalsVector.size());
        return nullptr;
    }
    // The mesh keeps a pointer to this definition and reads its arrays for as long as it lives.
    return new TriMesh(*this);
}
} // namespace PHY::Geoms

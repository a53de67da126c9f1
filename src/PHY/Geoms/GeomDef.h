#pragma once

#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <string>
#include <vector>

namespace PHY
{
class MaterialDef;

namespace Geoms
{
class Geom;

// The definition of a collision shape. CreateGeom makes a new geom of its kind, not yet
// named, placed or attached; null, with a report, when the values would make ODE end the
// process (negative or not finite sizes, a mesh whose arrays disagree).
class GeomDef : public gc_cleanup
{
public:
    // Its own copy of the default material.
    GeomDef();
    virtual ~GeomDef() = default;

    virtual GeomDef* GetTransformedGeomDef() const { return nullptr; }
    virtual Geom* CreateGeom() = 0;
    virtual void SetMaterialDef(PHY::MaterialDef* material) { MaterialDef = material; }

    // Where the geom would sit in its actor; the actors do not apply it.
    SPM::Mtx4 localMatrix = SPM::Mtx4::GetIdentity();
    PHY::MaterialDef* MaterialDef;
    std::string Name;
    uint32_t CategoryBits = 0xFFFFFFFFu;
    uint32_t CollideBits = 0xFFFFFFFFu;
};

class BoxDef : public GeomDef
{
public:
    Geom* CreateGeom() override;
    SPM::V3d Size;
};

class CapsuleDef : public GeomDef
{
public:
    Geom* CreateGeom() override;
    float Rayon_ = 0.0f;
    float Length_ = 0.0f;
};

class PlaneDef : public GeomDef
{
public:
    Geom* CreateGeom() override;
    SPM::V3d Normal;
    float Distance = 0.0f;
};

// The origin and direction reach the ray when it receives this definition.
class RayDef : public GeomDef
{
public:
    Geom* CreateGeom() override;
    SPM::V3d Origin;
    SPM::V3d Direction;
    float Length = 0.0f;
};

class SphereDef : public GeomDef
{
public:
    Geom* CreateGeom() override;
    float Radius = 0.0f;
};

// Points to the definition it transforms, which it does not own.
class TransformDef : public GeomDef
{
public:
    GeomDef* GetTransformedGeomDef() const override { return GeomDefTransformed; }
    Geom* CreateGeom() override;
    GeomDef* GeomDefTransformed = nullptr;
};

// Three doubles per vertex, three indices per triangle, one normal per triangle (or none).
class TriMeshDef : public GeomDef
{
public:
    Geom* CreateGeom() override;
    // Whole vertices and triangles, indices naming vertices, one normal per triangle or
    // none, every number finite.
    bool HasConsistentArrays() const;

    std::vector<double> VerticesVector;
    std::vector<int> IndicesVector;
    std::vector<PHY::MaterialDef*> MaterialsVector;
    std::vector<double> NormalsVector;
};
} // namespace Geoms
} // namespace PHY

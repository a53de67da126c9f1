#pragma once

#include "PHY/Geoms/Geom.h"

namespace PHY::Geoms
{
class TriMeshDef;

// A triangle mesh over ODE data built from its definition's arrays, which ODE reads in
// place: the mesh keeps the definition alive. The definition checks the arrays first.
class TriMesh : public Geom
{
public:
    explicit TriMesh(TriMeshDef& definition);
    ~TriMesh() override;

    // The edges of every triangle of the definition.
    void DrawShape() override;
    float PointDepth(float, float, float) const override { return -1.0f; }
    // Keeps the current world transform as ODE's last transform, for temporal coherence.
    void PreStep() override;

private:
    TriMesh(TriMeshDef& definition, dTriMeshDataID data);

    TriMeshDef* meshDefinition_;
    dTriMeshDataID data_;
};
} // namespace PHY::Geoms

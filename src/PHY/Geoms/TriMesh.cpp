/*
 * Builds an ODE triangle mesh over a checked TriMeshDef. BuildData gives ODE pointers into the
 * definition's vectors, and the private constructor creates the ODE geom over that data. The
 * destructor destroys the geom before the data. DrawShape redraws every triangle from the
 * definition's arrays, and PreStep records the current pose as ODE's last transform.
 */
#include "PHY/Geoms/TriMesh.h"

#include "PHY/DebugDrawing.h"
#include "PHY/Geoms/GeomDef.h"

namespace PHY::Geoms
{
namespace
{
constexpr uint32_t kTriMeshColour = 0xFFFF57FFu;

dTriMeshDataID BuildData(const TriMeshDef& definition)
{
    const dTriMeshDataID data = dGeomTriMeshDataCreate();
    const auto& vertices = definition.VerticesVector;
    const auto& indices = definition.IndicesVector;
    const auto& normals = definition.NormalsVector;
    // ODE reads the int vector in place with a stride of 3 * sizeof(int), which is only right when
    // int and dTriIndex have the same size.
    static_assert(sizeof(int) == sizeof(dTriIndex), "ODE reads the indices in place");
    // Strides are three doubles per vertex and three ints per triangle, and empty normals pass as
    // null. ODE keeps these data pointers, so resizing a vector while the mesh lives would leave
    // ODE reading freed memory.
    dGeomTriMeshDataBuildDouble1(data, vertices.data(), 3 * sizeof(double), int(vertices.size() / 3), indices.data(),
                                 int(indices.size()), 3 * sizeof(int), normals.empty() ? nullptr : normals.data());
    return data;
}
} // namespace

// Delegating lets the data be built before the Geom base constructor needs it for dCreateTriMesh,
// and the same id is kept in data_.
TriMesh::TriMesh(TriMeshDef& definition) : TriMesh(definition, BuildData(definition)) {}

TriMesh::TriMesh(TriMeshDef& definition, dTriMeshDataID data)
    : Geom(kTriMeshColour, dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr)), meshDefinition_(&definition),
      data_(data)
{
}

TriMesh::~TriMesh()
{
    // The ODE geom goes before the data it reads.
    DestroyGeom();
    dGeomTriMeshDataDestroy(data_);
}

void TriMesh::DrawShape()
{
    SetDebugWorldTransform(GetWorldMatrix());
    const std::vector<double>& v = meshDefinition_->VerticesVector;
    const std::vector<int>& indices = meshDefinition_->IndicesVector;
    const auto vertex = [&v](int i) { return SPM::V3d(float(v[3 * i]), float(v[3 * i + 1]), float(v[3 * i + 2])); };
    // t + 2 < size stops before a trailing partial triangle, so 7 indices draw 2 triangles.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const SPM::V3d a = vertex(indices[t]), b = vertex(indices[t + 1]), c = vertex(indices[t + 2]);
        AddLine(a, b);
        AddLine(b, c);
        AddLine(c, a);
    }
}

void TriMesh::PreStep()
{
    const dReal* r = dGeomGetRotation(GetOdeGeom());
    const dReal* p = dGeomGetPosition(GetOdeGeom());
    // Each row of ODE's 3x4 rotation (stride 4) becomes a column here, with the position in the
    // fourth row and 1 in the corner.
    const dMatrix4 last = {r[0], r[4], r[8], 0.0, r[1], r[5], r[9], 0.0, r[2], r[6], r[10], 0.0, p[0], p[1], p[2], 1.0};
    dGeomTriMeshSetLastTransform(GetOdeGeom(), last);
}
} // namespace PHY::Geoms

#pragma once

#include "display/Mesh.h"
#include "math/SPM/V3d.h"
#include "model/Geometry.h"
#include "model/SGGeometry.h"
#include "platform/gpu/Types.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ZephTest
{
// Vertices of position, normal and one texture coordinate set.
constexpr uint32_t kMeshFvf = GPU::FVF_XYZ | GPU::FVF_NORMAL | 1u << GPU::FVF_TEXCOUNT_SHIFT;

struct MeshVertex
{
    SPM::V3d position;
    SPM::V3d normal{0, 0, 1};
    float u = 0, v = 0;
};

// A mesh on the current device holding the vertices and 16-bit indices given.
inline DPY_Mesh* MakeMesh(int32_t primitiveType, const std::vector<MeshVertex>& vertices,
                          const std::vector<uint16_t>& indices, uint32_t usage = 0)
{
    auto* mesh = new DPY_Mesh(primitiveType, uint32_t(vertices.size()), kMeshFvf, usage);
    if (void* locked = mesh->VertexBuffer().Lock(0, 0))
    {
        std::memcpy(locked, vertices.data(), vertices.size() * sizeof(MeshVertex));
        mesh->VertexBuffer().Unlock();
    }
    if (!indices.empty())
    {
        mesh->CreateIndexBuffer(uint32_t(indices.size()));
        if (void* locked = mesh->IndexBuffer()->Lock(0, 0, uint32_t(indices.size() * 2)))
        {
            std::memcpy(locked, indices.data(), indices.size() * 2);
            mesh->IndexBuffer()->Unlock();
        }
    }
    return mesh;
}

// A draw call of a mesh over one index range.
inline DPY_MeshShader DrawCall(DPY_Mesh* owner, const char* shader, int32_t baseVertex, int32_t startIndex,
                               int32_t primitives, int32_t vertices = 0)
{
    DPY_MeshShader drawCall;
    drawCall.Owner = owner;
    drawCall.ShaderName = shader;
    drawCall.BaseVertexIndex = baseVertex;
    drawCall.NbrVertices = vertices;
    drawCall.Ranges = {{startIndex, primitives}};
    return drawCall;
}

// A sub-geometry drawing one range of a shared mesh holder.
inline MDL::SGGeometry* SubGeometryOf(MDL::MeshBuffers* buffers, const DPY_MeshShader& drawCall)
{
    auto* subGeometry = new MDL::SGGeometry;
    subGeometry->Buffers = buffers;
    subGeometry->SetDrawCall(drawCall);
    return subGeometry;
}

// A geometry whose sub-geometries "SG0", "SG1", ... draw ranges of one shared mesh; it deletes them
// and their buffer holder, and so the mesh.
struct SharedMeshGeometry
{
    SharedMeshGeometry(DPY_Mesh* mesh, const std::vector<DPY_MeshShader>& drawCalls) : buffers(new MDL::MeshBuffers)
    {
        buffers->Data.reset(mesh);
        for (size_t i = 0; i < drawCalls.size(); ++i)
            geometry.SubGeometries.emplace_back(SYS::Symbol("SG" + std::to_string(i)),
                                                SubGeometryOf(buffers, drawCalls[i]));
    }
    ~SharedMeshGeometry()
    {
        for (auto& entry : geometry.SubGeometries)
            delete entry.second;
        delete buffers;
    }
    MDL::SGGeometry& operator[](size_t i) { return *geometry.SubGeometries[i].second; }

    MDL::MeshBuffers* buffers;
    MDL::Geometry geometry;
};

inline std::vector<SPM::V3d> Positions(DPY_Mesh& mesh)
{
    std::vector<MeshVertex> vertices(mesh.VertexBuffer().VertexCount());
    if (const void* locked = mesh.VertexBuffer().Lock(0, 0, GPU::LOCK_READONLY))
    {
        std::memcpy(vertices.data(), locked, vertices.size() * sizeof(MeshVertex));
        mesh.VertexBuffer().Unlock();
    }
    std::vector<SPM::V3d> positions;
    for (const MeshVertex& vertex : vertices)
        positions.push_back(vertex.position);
    return positions;
}
} // namespace ZephTest

#pragma once

// A geometry whose draw calls an optimiser of two passes would split: for the optimisation tests
// and the optimisation file fuzz target.
#include "MeshBuilder.h"

#include <cstring>
#include <vector>

namespace ZephTest
{
inline void SetIndices(DPY_Mesh& mesh, const std::vector<uint16_t>& indices)
{
    mesh.CreateIndexBuffer(uint32_t(indices.size()));
    if (void* locked = mesh.IndexBuffer()->Lock(0, 0, 0))
    {
        std::memcpy(locked, indices.data(), indices.size() * sizeof(uint16_t));
        mesh.IndexBuffer()->Unlock();
    }
}

// "SG0" draws a quad of its own mesh; "SG1" and "SG2" draw the two quads of a mesh they share.
struct Rig
{
    explicit Rig(uint32_t capabilityWord = 0)
    {
        DPY_Mesh* quad = MakeMesh(DPY_Mesh::kTriangleList, Strip(4, 0.0f), {0, 1, 2, 2, 1, 3}, capabilityWord);
        DPY_Mesh* pair =
            MakeMesh(DPY_Mesh::kTriangleList, Strip(8, 1.0f), {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3}, capabilityWord);
        own->Data.reset(quad);
        shared->Data.reset(pair);
        Add("SG0", own, DrawCall(quad, "Effect", 0, 0, 2, 4));
        Add("SG1", shared, DrawCall(pair, "Effect", 0, 0, 2, 4));
        Add("SG2", shared, DrawCall(pair, "Effect", 4, 6, 2, 4));
    }
    ~Rig()
    {
        for (auto& entry : geometry->SubGeometries)
            delete entry.second;
        delete own;
        delete shared;
        delete geometry;
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    MDL::SGGeometry& operator[](size_t i) { return *geometry->SubGeometries[i].second; }

    // The draw calls as an optimiser of two passes leaves them: every triangle in both passes,
    // and a sub-geometry renamed.
    void Optimise()
    {
        SetIndices(*own->Data, {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3});
        (*this)[0].DrawCalls.front().Ranges = {{0, 2}, {6, 2}};
        SetIndices(*shared->Data, {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3, 2, 1, 3});
        (*this)[1].DrawCalls.front().Ranges = {{0, 2}, {12, 1}};
        (*this)[2].DrawCalls.front().Ranges = {{6, 2}, {12, 1}};
        geometry->SubGeometries[2].first = SYS::Symbol("Sail");
    }

    MDL::MeshBuffers* own = new MDL::MeshBuffers;
    MDL::MeshBuffers* shared = new MDL::MeshBuffers;
    MDL::Geometry* geometry = new MDL::Geometry;

private:
    static std::vector<MeshVertex> Strip(int count, float y)
    {
        std::vector<MeshVertex> vertices;
        for (int i = 0; i < count; ++i)
            vertices.push_back({{float(i), y, 0}});
        return vertices;
    }

    void Add(const char* name, MDL::MeshBuffers* buffers, const DPY_MeshShader& drawCall)
    {
        geometry->SubGeometries.emplace_back(SYS::Symbol(name), SubGeometryOf(buffers, drawCall));
    }
};
} // namespace ZephTest

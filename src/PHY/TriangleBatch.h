#pragma once

#include "display/Mesh.h"
#include "display/Shader.h"
#include "math/SPM/V3d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PHY
{
// The debug triangles of one Render call: coloured vertices and 16-bit indices written into
// the buffers of a triangle-list mesh, locked in full, drawn as one range with the identity world
// through the "DebugSnow" shader.
class TriangleBatch
{
public:
    static constexpr uint32_t kVertexCount = 65535;
    static constexpr uint32_t kIndexCount = 65535;
    // The largest index array one call may pass, in bytes.
    static constexpr size_t kMaxIndexBytes = 0x3FFFF;
    static constexpr const char* kShaderName = "DebugSnow";
    // Where the shader's definition and texture are found.
    static constexpr const char* kShaderFolder = "Models/Textures";

    TriangleBatch();
    ~TriangleBatch();
    TriangleBatch(const TriangleBatch&) = delete;
    TriangleBatch& operator=(const TriangleBatch&) = delete;

    void Begin();
    // Three indices a triangle, each naming one of the call's vertices; one colour a vertex.
    // A call that does not fit an empty batch is ignored; one that does not fit this batch
    // has it drawn first.
    void AddTriangles(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                      const std::vector<uint32_t>& colours);
    void Flush();

private:
    struct Vertex
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };

    bool IsAcceptable(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                      const std::vector<uint32_t>& colours) const;
    void Draw();

    DPY_Mesh mesh_;
    // Null without a shader handler: the triangles then show their vertex colours alone.
    std::unique_ptr<DPY_Shader> shader_;
    Vertex* vertexWrite_ = nullptr;
    uint16_t* indexWrite_ = nullptr;
    uint32_t vertexCount_ = 0;
    uint32_t indexCount_ = 0;
};
} // namespace PHY

#pragma once

#include "display/IndexBuffer.h"
#include "display/MeshShader.h"
#include "display/VertexBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

class DPY_Shader;
class SYS_ChunkFile;

namespace DPY
{
class ShaderConstants;
}

// Geometry to draw: a primitive type, a vertex buffer, an optional index buffer and
// the draw ranges of the shaders it is drawn with. A copy shares the device buffers.
class DPY_Mesh
{
public:
    // Direct3D primitive types.
    enum PrimitiveType : int32_t
    {
        kPointList = 1,
        kLineList = 2,
        kLineStrip = 3,
        kTriangleList = 4,
        kTriangleStrip = 5,
        kTriangleFan = 6,
    };

    DPY_Mesh();
    DPY_Mesh(int32_t primitiveType, uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord);
    DPY_Mesh(const DPY_Mesh& other);
    virtual ~DPY_Mesh();
    DPY_Mesh& operator=(const DPY_Mesh& other);

    // Sets the vertex and index buffers on the device; false when the vertex buffer is empty.
    virtual bool Activate();
    virtual void Deactivate() {}
    // Reads from the next "MESH" chunk; on failure keeps what was read so far.
    virtual bool ReadChunk(SYS_ChunkFile& file);
    virtual bool WriteChunk(SYS_ChunkFile& file);

    // Replaces the draw ranges by one empty range owned by this mesh.
    bool Create(int32_t primitiveType, uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord);
    // Replaces the index buffer.
    void CreateIndexBuffer(uint32_t indexCount);
    void Clear();
    // Each mesh shader with its shader and, for a shader given with constants, its block of the array.
    void Render(DPY_Shader* const* shaders, const DPY::ShaderConstants* constants);
    // Points 1, lines 2, triangles 3.
    int32_t GetVerticesPerPrimitive() const;

    // Takes ownership of a loaded vertex buffer; null gives an empty one.
    void AdoptVertexBuffer(DPY_VertexBuffer* buffer);
    // Takes ownership of a loaded index buffer, which may be null.
    void AdoptIndexBuffer(DPY_IndexBuffer* buffer);

    DPY_VertexBuffer& VertexBuffer() { return *vertexBuffer_; }
    const DPY_VertexBuffer& VertexBuffer() const { return *vertexBuffer_; }
    DPY_IndexBuffer* IndexBuffer() const { return indexBuffer_; }
    std::vector<DPY_MeshShader>& MeshShaders() { return meshShaders_; }
    const std::vector<DPY_MeshShader>& MeshShaders() const { return meshShaders_; }

    int32_t primitiveType = kTriangleStrip;

private:
    void ReleaseIndexBuffer();
    void OwnMeshShaders();

    std::unique_ptr<DPY_VertexBuffer> vertexBuffer_;
    // Collectable (gc_cleanup); deleted here so that its device buffer goes on the main thread.
    DPY_IndexBuffer* indexBuffer_ = nullptr;
    std::vector<DPY_MeshShader> meshShaders_;
};

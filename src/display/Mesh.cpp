/*
 * Holds a mesh's geometry: an owned vertex buffer, an optionally owned index buffer and a list of
 * mesh shaders, each pointing back to this mesh through Owner. A copy makes a new index buffer
 * object from the other's, shares the vertex buffer through ShareFrom, and re-points the copied
 * mesh shaders at itself. In a chunk file one MESH chunk holds the header values, then the vertex
 * buffer, the optional index buffer and each mesh shader, in that order. Render gives each mesh
 * shader the entry at the same position in the caller's shader and constants arrays.
 */
#include "display/Mesh.h"

#include "core/SYS/ChunkFile.h"
#include "core/SYS/ErrorBox.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/ChunkValues.h"
#include "display/ShaderConstants.h"
#include "platform/gpu/Device.h"

namespace
{
// The smallest "MHSR" chunk: its header, four numbers and a name length.
constexpr uint64_t kMeshShaderChunkBytes = 8 + 20;
} // namespace

// The vertex buffer always exists, so members dereference it unchecked; AdoptVertexBuffer keeps
// this by replacing null with an empty buffer.
DPY_Mesh::DPY_Mesh() : vertexBuffer_(new DPY_VertexBuffer) {}

DPY_Mesh::DPY_Mesh(int32_t primitiveType, uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord) : DPY_Mesh()
{
    Create(primitiveType, vertexCount, fvf, capabilityWord);
}

// Delegating first ensures the vertex buffer exists before assignment shares into it.
DPY_Mesh::DPY_Mesh(const DPY_Mesh& other) : DPY_Mesh()
{
    *this = other;
}

DPY_Mesh::~DPY_Mesh()
{
    ReleaseIndexBuffer();
}

DPY_Mesh& DPY_Mesh::operator=(const DPY_Mesh& other)
{
    if (this == &other)
        return *this;
    // Clearing first deletes the old index buffer and drops the old draw ranges.
    Clear();
    if (other.indexBuffer_)
        indexBuffer_ = new DPY_IndexBuffer(*other.indexBuffer_);
    primitiveType = other.primitiveType;
    vertexBuffer_->ShareFrom(*other.vertexBuffer_);
    meshShaders_ = other.meshShaders_;
    // The copied mesh shaders still name the other mesh as owner until this step.
    OwnMeshShaders();
    return *this;
}

bool DPY_Mesh::Activate()
{
    if (!vertexBuffer_->Activate())
        return false;
    if (indexBuffer_)
        DPY_Api::InstancePointer()->Device()->SetIndices(indexBuffer_->Buffer());
    return true;
}

bool DPY_Mesh::Create(int32_t type, uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord)
{
    primitiveType = type;
    meshShaders_.clear();
    // With a count of 0 the vertex buffer is left as it was.
    if (vertexCount != 0)
        vertexBuffer_->Create(vertexCount, fvf, capabilityWord);
    // One default mesh shader with no ranges.
    meshShaders_.emplace_back();
    OwnMeshShaders();
    return true;
}

void DPY_Mesh::CreateIndexBuffer(uint32_t indexCount)
{
    // A second call would otherwise lose the first buffer.
    ReleaseIndexBuffer();
    indexBuffer_ = new DPY_IndexBuffer(indexCount, 0);
}

void DPY_Mesh::Clear()
{
    ReleaseIndexBuffer();
    vertexBuffer_->Release();
    meshShaders_.clear();
}

int32_t DPY_Mesh::GetVerticesPerPrimitive() const
{
    switch (primitiveType)
    {
    case kPointList:
        return 1;
    case kLineList:
    case kLineStrip:
        return 2;
    // Strips and fans also count 3, like triangle lists.
    default:
        return 3;
    }
}

void DPY_Mesh::AdoptVertexBuffer(DPY_VertexBuffer* buffer)
{
    vertexBuffer_.reset(buffer ? buffer : new DPY_VertexBuffer);
}

void DPY_Mesh::AdoptIndexBuffer(DPY_IndexBuffer* buffer)
{
    // Adopting the buffer already held must not delete it.
    if (buffer == indexBuffer_)
        return;
    ReleaseIndexBuffer();
    indexBuffer_ = buffer;
}

void DPY_Mesh::ReleaseIndexBuffer()
{
    delete indexBuffer_;
    indexBuffer_ = nullptr;
}

void DPY_Mesh::OwnMeshShaders()
{
    for (DPY_MeshShader& meshShader : meshShaders_)
        meshShader.Owner = this;
}

bool DPY_Mesh::WriteChunk(SYS_ChunkFile& file)
{
    const uint32_t meshShaderCount = static_cast<uint32_t>(meshShaders_.size());
    const uint32_t hasIndexBuffer = indexBuffer_ ? 1 : 0;
    // The header holds the type, the mesh shader count and a 0 or 1 index-buffer flag, read back
    // in this order by ReadChunk.
    if (!file.BeginChunk(DPY::ChunkValues::Header("MESH")) ||
        !DPY::ChunkValues::Write(file, primitiveType, meshShaderCount, hasIndexBuffer))
        return SYS::Fail(SYS::Error, 0, "Unable to write mesh chunk");
    if (!vertexBuffer_->WriteChunk(file) || (indexBuffer_ && !indexBuffer_->WriteChunk(file)))
        return false;
    for (const DPY_MeshShader& meshShader : meshShaders_)
        if (!meshShader.WriteChunk(file))
            return false;
    return file.EndChunk() || SYS::Fail(SYS::Error, 0, "Unable to write mesh chunk");
}

bool DPY_Mesh::ReadChunk(SYS_ChunkFile& file)
{
    if (!file.FindChunk(SYS_ChunkFile::MakeId("MESH")))
        return SYS::Fail(SYS::Error, 0, "Mesh chunk missing");
    int32_t type = 0;
    uint32_t meshShaderCount = 0, hasIndexBuffer = 0;
    if (!DPY::ChunkValues::Read(file, type, meshShaderCount, hasIndexBuffer) ||
        !DPY::ChunkValues::Fit(file, 12, meshShaderCount, kMeshShaderChunkBytes))
    {
        file.CloseChunk();
        return SYS::Fail(SYS::Error, 0, "Corrupt mesh chunk");
    }
    // The mesh is cleared only once the header is sound, so a corrupt header leaves it unchanged.
    Clear();
    primitiveType = type;
    bool read = vertexBuffer_->ReadChunk(file, SYS::Switches.forceSoftwareVertexBuffers);
    if (read && hasIndexBuffer)
    {
        indexBuffer_ = new DPY_IndexBuffer;
        read = indexBuffer_->ReadChunk(file);
    }
    if (read)
        meshShaders_.resize(meshShaderCount);
    for (uint32_t index = 0; read && index < meshShaderCount; ++index)
    {
        read = meshShaders_[index].ReadChunk(file);
        // The owner is set even for a mesh shader whose read failed.
        meshShaders_[index].Owner = this;
    }
    file.CloseChunk();
    return read;
}

void DPY_Mesh::Render(DPY_Shader* const* shaders, const DPY::ShaderConstants* constants)
{
    const uint32_t fvf = vertexBuffer_->Fvf();
    for (size_t i = 0; i < meshShaders_.size(); ++i)
    {
        // A null shaders array draws each mesh shader without a shader; constants are passed only
        // together with a shader and use the same index.
        DPY_Shader* shader = shaders ? shaders[i] : nullptr;
        meshShaders_[i].Render(fvf, shader, shader && constants ? &constants[i] : nullptr);
    }
}

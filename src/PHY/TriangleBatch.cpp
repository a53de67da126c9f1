/*
 * Batches debug triangles into one dynamic mesh with a 16-bit index buffer. They are drawn with a
 * shader loaded at construction, or with vertex colours when there is none. Begin locks both
 * buffers. AddTriangles checks a submission, then appends its vertices and the indices of its
 * whole triangles, offset by the batch's vertex count, flushing first when they would not fit.
 * Flush unlocks both buffers and draws what was written. Non-null write pointers mark open locks,
 * which the destructor releases.
 */
#include "PHY/TriangleBatch.h"

#include "PHY/DebugDrawing.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/TextureHandler.h"
#include "platform/gpu/Device.h"

#include <algorithm>

namespace PHY
{
namespace
{
// Position, colour and one pair of texture coordinates.
constexpr uint32_t kTriangleFvf = GPU::FVF_XYZ | GPU::FVF_DIFFUSE | 1u << GPU::FVF_TEXCOUNT_SHIFT;
// The mesh's capability: a dynamic buffer, rewritten for every batch.
constexpr uint32_t kCaps = DPY_VertexBufferApi::kDynamic;

// The shader's definition and texture are looked for in the models' texture folder, searched
// for this creation only; a folder searched already stays where it is in the list.
std::unique_ptr<DPY_Shader> CreateSnowShader()
{
    // Without a shader handler the batch keeps a null shader, and Draw falls back to vertex
    // colours.
    DPY_ShaderHandler* shaders = DPY_ShaderHandler::InstancePointer();
    if (!shaders)
    {
        SYS::Report(SYS::Warning, 0, "PHY: no shader handler for \"%s\"; debug triangles show their vertex colours",
                    TriangleBatch::kShaderName);
        return nullptr;
    }
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    const std::string folder = TriangleBatch::kShaderFolder;
    // Becomes true only when the directory list actually grew. Only a folder this call put there
    // is removed afterwards.
    bool added = false;
    if (textures)
    {
        const std::vector<std::string>& searched = textures->Directories();
        if (std::find(searched.begin(), searched.end(), folder) == searched.end())
        {
            const size_t before = searched.size();
            textures->AddDirectory(folder);
            added = searched.size() > before;
        }
    }
    // The shader is created while the folder is searched.
    std::unique_ptr<DPY_Shader> shader(shaders->CreateShader(TriangleBatch::kShaderName));
    const DPY::ShaderDefHandler* definitions = DPY::ShaderDefHandler::InstancePointer();
    // A missing definition only warns; the shader is still returned.
    if (!definitions || definitions->FindShaderFile(TriangleBatch::kShaderName).empty())
        SYS::Report(
            SYS::Warning, 0,
            "PHY: no \"%s\" shader definition in the texture folders; debug triangles show their vertex colours",
            TriangleBatch::kShaderName);
    if (added)
        textures->RemoveDirectoryNormalized(folder);
    return shader;
}
} // namespace

TriangleBatch::TriangleBatch()
{
    static_assert(sizeof(Vertex) == 24, "the buffer's vertices are written in place");
    mesh_.Create(DPY_Mesh::kTriangleList, kVertexCount, kTriangleFvf, kCaps);
    shader_ = CreateSnowShader();
    mesh_.CreateIndexBuffer(kIndexCount);
    // Both buffers are checked once both have been created.
    if (!mesh_.VertexBuffer().Fvf() || !mesh_.IndexBuffer()->Buffer())
        SYS::Fail(SYS::Error, 0, "PHY: the debug triangle buffers could not be created; no debug triangle is drawn");
}

TriangleBatch::~TriangleBatch()
{
    if (vertexWrite_)
        mesh_.VertexBuffer().Unlock();
    if (indexWrite_)
        mesh_.IndexBuffer()->Unlock();
}

void TriangleBatch::Begin()
{
    // The vertex buffer is locked with discard, the index buffer with no flags. Neither is locked
    // again while its pointer is set.
    if (mesh_.VertexBuffer().Api().Buffer() && !vertexWrite_)
        vertexWrite_ = static_cast<Vertex*>(mesh_.VertexBuffer().Lock(0, 0, GPU::LOCK_DISCARD));
    if (mesh_.IndexBuffer()->Buffer() && !indexWrite_)
        indexWrite_ = static_cast<uint16_t*>(mesh_.IndexBuffer()->Lock(0, 0, 0));
    vertexCount_ = indexCount_ = 0;
}

bool TriangleBatch::IsAcceptable(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                                 const std::vector<uint32_t>& colours) const
{
    // A submission that could never fit even an empty batch is refused, not split.
    if (indices.size() * sizeof(uint32_t) > kMaxIndexBytes || vertices.size() > kVertexCount)
        return SYS::Fail(SYS::Warning, 0, "PHY: %zu debug vertices with %zu indices do not fit one batch; not drawn",
                         vertices.size(), indices.size());
    if (colours.size() != vertices.size())
        return SYS::Fail(SYS::Error, 0, "PHY: debug triangles with %zu vertices but %zu colours are not drawn",
                         vertices.size(), colours.size());
    // Empty index lists pass. With 4 vertices, an index of 4 or more is refused.
    const auto largest = std::max_element(indices.begin(), indices.end());
    if (largest != indices.end() && *largest >= vertices.size())
        return SYS::Fail(SYS::Error, 0, "PHY: debug triangles naming vertex %u of %zu are not drawn", *largest,
                         vertices.size());
    return true;
}

void TriangleBatch::AddTriangles(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                                 const std::vector<uint32_t>& colours)
{
    if (!IsAcceptable(indices, vertices, colours))
        return;
    // Trailing indices that make no whole triangle are dropped: 7 indices give 6.
    const size_t triangleIndices = indices.size() / 3 * 3;
    // When this submission would overflow what the batch already holds, that content is drawn and
    // a fresh batch opened first.
    if (vertexCount_ + vertices.size() > kVertexCount || indexCount_ + triangleIndices > kIndexCount)
    {
        Flush();
        Begin();
    }
    // Offsets each index to this submission's own vertices. After an earlier submission of 3
    // vertices, index 0 is written as 3.
    const uint32_t first = vertexCount_;
    if (vertexWrite_)
        for (size_t i = 0; i < vertices.size(); ++i, ++vertexCount_)
            *vertexWrite_++ = {vertices[i].x, vertices[i].y, vertices[i].z, colours[i], 0.0f, 0.0f};
    if (indexWrite_)
        for (size_t i = 0; i < triangleIndices; ++i, ++indexCount_)
            *indexWrite_++ = uint16_t(first + (indices[i] & 0xFFFF));
}

void TriangleBatch::Flush()
{
    // The batch is drawn with the identity world transform.
    SetDebugWorldTransform(SPM::Mtx4::GetIdentity());
    if (vertexWrite_)
    {
        vertexWrite_ = nullptr;
        mesh_.VertexBuffer().Unlock();
    }
    if (indexWrite_)
    {
        indexWrite_ = nullptr;
        mesh_.IndexBuffer()->Unlock();
    }
    // A batch without indices draws nothing.
    if (indexCount_ > 0)
        Draw();
}

void TriangleBatch::Draw()
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY_MeshShader& range = mesh_.MeshShaders().front();
    // The range is set from the counts before the device and buffers are checked.
    range.SetSingleRange(int32_t(vertexCount_), int32_t(indexCount_ / 3));
    if (!device || !mesh_.VertexBuffer().Fvf() || !mesh_.IndexBuffer()->Buffer())
        return;
    // Without a shader the mesh is drawn with its vertex colours.
    if (!shader_)
    {
        const VertexColourScope vertexColours;
        if (mesh_.Activate())
            mesh_.Render(nullptr, nullptr);
        return;
    }
    const UnlitScope unlit;
    DPY_Shader* shaders[1] = {shader_.get()};
    // The shader definition's constants are passed when the shader has a definition.
    if (mesh_.Activate())
        mesh_.Render(shaders, shader_->definition ? &shader_->definition->constants : nullptr);
}
} // namespace PHY

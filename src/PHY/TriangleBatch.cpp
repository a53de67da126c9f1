#include "PHY/TriangleBatch.h"

#include "PHY/DebugDrawing.h"
#include "core/SYS/Report.h"
#include "platform/gpu/Device.h"
#include "display/IndexBufferApi.h"
#include "display/VertexBufferApi.h"
#include "platform/gpu/Formats.h"

#include <algorithm>

namespace PHY
{
namespace
{
// Position, colour and one pair of texture coordinates.
constexpr uint32_t kTriangleFvf = GPU::FVF_XYZ | GPU::FVF_DIFFUSE | 1u << GPU::FVF_TEXCOUNT_SHIFT;
// The mesh's capability: a dynamic buffer, rewritten for every batch.
constexpr uint32_t kCaps = GPU::USAGE_DYNAMIC;
} // namespace

TriangleBatch::TriangleBatch() : vertices_(new DPY_VertexBufferApi), indices_(new DPY_IndexBufferApi)
{
    static_assert(sizeof(Vertex) == 24, "the buffer's vertices are written in place");
    const uint32_t vertexSize = GPU::VertexSize(kTriangleFvf);
    if (vertexSize != sizeof(Vertex) ||
        !vertices_->Create(DPY_VertexBufferApi::CapabilityWord(kCaps, vertexSize), kVertexCount, kTriangleFvf) ||
        !indices_->Create(kIndexCount, kCaps))
        SYS::Fail(SYS::Error, 0, "PHY: the debug triangle buffers could not be created; no debug triangle is drawn");
}

TriangleBatch::~TriangleBatch()
{
    if (vertexWrite_)
        vertices_->Unlock();
    if (indexWrite_)
        indices_->Unlock();
    delete vertices_;
    delete indices_;
}

void TriangleBatch::Begin()
{
    if (vertices_->Buffer() && !vertexWrite_)
        vertexWrite_ = static_cast<Vertex*>(vertices_->Lock(GPU::LOCK_DISCARD, 0, 0));
    if (indices_->Buffer() && !indexWrite_)
        indexWrite_ = static_cast<uint16_t*>(indices_->Lock(GPU::LOCK_DISCARD, 0, 0));
    vertexCount_ = indexCount_ = 0;
}

bool TriangleBatch::IsAcceptable(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                                 const std::vector<uint32_t>& colours) const
{
    if (indices.size() * sizeof(uint32_t) > kMaxIndexBytes || vertices.size() > kVertexCount)
        return SYS::Fail(SYS::Warning, 0, "PHY: %zu debug vertices with %zu indices do not fit one batch; not drawn",
                         vertices.size(), indices.size());
    if (colours.size() != vertices.size())
        return SYS::Fail(SYS::Error, 0, "PHY: debug triangles with %zu vertices but %zu colours are not drawn",
                         vertices.size(), colours.size());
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
    const size_t triangleIndices = indices.size() / 3 * 3;
    if (vertexCount_ + vertices.size() > kVertexCount || indexCount_ + triangleIndices > kIndexCount)
    {
        Flush();
        Begin();
    }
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
    SetDebugWorldTransform(SPM::Mtx4::GetIdentity());
    if (vertexWrite_)
    {
        vertexWrite_ = nullptr;
        vertices_->Unlock();
    }
    if (indexWrite_)
    {
        indexWrite_ = nullptr;
        indices_->Unlock();
    }
    if (indexCount_ > 0)
        Draw();
}

void TriangleBatch::Draw()
{
    GPU::Device* device = GetDisplayDevice();
    if (!device || !vertices_->Buffer() || !indices_->Buffer())
        return;
    const VertexColourScope vertexColours;
    device->SetFVF(kTriangleFvf);
    device->SetStreamSource(0, vertices_->Buffer(), 0, sizeof(Vertex));
    device->SetIndices(indices_->Buffer());
    device->DrawIndexedPrimitive(GPU::PT_TRIANGLELIST, 0, 0, vertexCount_, 0, indexCount_ / 3);
}
} // namespace PHY

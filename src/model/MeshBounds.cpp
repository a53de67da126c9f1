/*
 * Checks that draw calls stay inside their mesh's vertex and index buffers. FitsBuffers tests each
 * draw call's vertex window and each range's index span, with IndicesOf turning a primitive count
 * into an index count. The second FitsMesh also reads each drawn index from a pending index list.
 * IndicesInsideMesh locks the live index buffer and asks IndexMaxima for the largest index of each
 * range.
 */
#include "model/MeshBounds.h"

#include "display/Mesh.h"
#include "platform/gpu/Types.h"

#include <algorithm>

namespace MDL
{
namespace
{
// Gives the number of indices a range of primitives uses, by primitive type. For 4 primitives, a
// triangle list takes 12 indices, a line strip 5, and any other type (the default case) 6. Zero
// primitives take no indices for any type, strips included.
int64_t IndicesOf(int32_t primitiveType, int64_t primitives)
{
    if (primitives == 0)
        return 0;
    switch (primitiveType)
    {
    case DPY_Mesh::kPointList:
        return primitives;
    case DPY_Mesh::kLineList:
        return 2 * primitives;
    case DPY_Mesh::kLineStrip:
        return primitives + 1;
    case DPY_Mesh::kTriangleList:
        return 3 * primitives;
    default:
        return primitives + 2;
    }
}

bool FitsBuffers(const DPY_MeshShader& drawCall, const DPY_Mesh& mesh, int64_t indexCount)
{
    const int64_t vertices = mesh.VertexBuffer().VertexCount();
    // The sum is taken in int64, so a large base plus count cannot wrap.
    if (drawCall.BaseVertexIndex < 0 || drawCall.NbrVertices < 0 ||
        int64_t(drawCall.BaseVertexIndex) + drawCall.NbrVertices > vertices)
        return false;
    for (const DPY::IndexBufferRange& range : drawCall.Ranges)
        if (range.StartIndex < 0 || range.PrimitiveCount < 0 ||
            range.StartIndex + IndicesOf(mesh.primitiveType, range.PrimitiveCount) > indexCount)
            return false;
    return true;
}

// The largest index of any range through maxima of fixed blocks, so that many draw calls over one
// large buffer cost little.
class IndexMaxima
{
public:
    IndexMaxima(const uint16_t* indices, size_t count) : indices_(indices)
    {
        // The last block may be shorter than kBlock, and a count of 0 makes no blocks.
        for (size_t first = 0; first < count; first += kBlock)
            blocks_.push_back(*std::max_element(indices + first, indices + std::min(count, first + kBlock)));
    }

    int64_t Largest(size_t first, size_t last) const
    {
        uint16_t largest = 0;
        // Works in three steps: single indices up to a block boundary, then whole blocks through
        // their stored maxima, then the tail. For example, first 10 and last 600 scans 10..255,
        // takes block 1 (256..511), then scans 512..599.
        for (; first < last && first % kBlock != 0; ++first)
            largest = std::max(largest, indices_[first]);
        for (; first + kBlock <= last; first += kBlock)
            largest = std::max(largest, blocks_[first / kBlock]);
        for (; first < last; ++first)
            largest = std::max(largest, indices_[first]);
        return largest;
    }

private:
    static constexpr size_t kBlock = 256;
    const uint16_t* indices_;
    std::vector<uint16_t> blocks_;
};
} // namespace

bool FitsMesh(const DPY_MeshShader& drawCall, const DPY_Mesh* mesh)
{
    if (!mesh)
        return false;
    const DPY_IndexBuffer* indexBuffer = mesh->IndexBuffer();
    // Without an index buffer, the ranges address the vertex buffer directly, so the vertex count
    // bounds them.
    return FitsBuffers(drawCall, *mesh,
                       indexBuffer ? int64_t(indexBuffer->IndexCount()) : int64_t(mesh->VertexBuffer().VertexCount()));
}

bool FitsMesh(const DPY_MeshShader& drawCall, const DPY_Mesh& mesh, const std::vector<uint16_t>& indices)
{
    // The span check comes first, so the scan below reads only indices inside the list.
    if (!FitsBuffers(drawCall, mesh, int64_t(indices.size())))
        return false;
    const int64_t vertices = mesh.VertexBuffer().VertexCount();
    for (const DPY::IndexBufferRange& range : drawCall.Ranges)
    {
        const int64_t end = range.StartIndex + IndicesOf(mesh.primitiveType, range.PrimitiveCount);
        for (int64_t index = range.StartIndex; index < end; ++index)
            if (drawCall.BaseVertexIndex + int64_t(indices[size_t(index)]) >= vertices)
                return false;
    }
    return true;
}

bool IndicesInsideMesh(DPY_Mesh& mesh, const std::vector<DPY_MeshShader>& drawCalls)
{
    DPY_IndexBuffer* indexBuffer = mesh.IndexBuffer();
    if (!indexBuffer || indexBuffer->IndexCount() == 0)
        return true;
    const auto* indices = static_cast<const uint16_t*>(indexBuffer->Lock(GPU::LOCK_READONLY, 0, 0));
    if (!indices)
        return false;
    const IndexMaxima maxima(indices, indexBuffer->IndexCount());
    const int64_t vertices = mesh.VertexBuffer().VertexCount();
    // The whole buffer is checked without a base vertex, then each range with its draw call's base
    // vertex added.
    bool inside = maxima.Largest(0, indexBuffer->IndexCount()) < vertices;
    for (const DPY_MeshShader& drawCall : drawCalls)
        for (const DPY::IndexBufferRange& range : drawCall.Ranges)
        {
            const size_t first = size_t(range.StartIndex);
            const size_t last = first + size_t(IndicesOf(mesh.primitiveType, range.PrimitiveCount));
            // Ranges are taken to lie inside the buffer, since the draw calls must already fit the
            // mesh. Empty ranges pass.
            inside = inside && (first == last || drawCall.BaseVertexIndex + maxima.Largest(first, last) < vertices);
        }
    // Reached on every outcome after a successful lock, because the loop never returns early.
    indexBuffer->Unlock();
    return inside;
}

} // namespace MDL

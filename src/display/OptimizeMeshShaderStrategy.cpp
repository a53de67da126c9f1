/*
 * Collects, for each rendered pass, one value per index of the draw call: the device's vertex
 * processing writes into a shared position buffer, and each vertex's first float is read back.
 * When the strategy is destroyed, each pass keeps only the triangles whose values sum above zero,
 * and the mesh's index buffer and the shader's ranges are rewritten. The constructor copies the
 * whole index buffer and finds the span the shader's ranges cover. Render appends one value array
 * per successful call, so values_ is in call order. The destructor runs Eliminate, then Rewrite,
 * only when some call got through processing.
 */
#include "display/OptimizeMeshShaderStrategy.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/IndexBuffer.h"
#include "display/Mesh.h"
#include "display/MeshShader.h"
#include "display/VertexBuffer.h"
#include "platform/gpu/Device.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace DPY
{
namespace
{
constexpr uint32_t kPositionCapability = 0x000C0010;
} // namespace

DPY_VertexBuffer& OptimizeMeshShaderStrategy::PositionBuffer()
{
    // Kept for the rest of the run once made.
    static DPY_VertexBuffer* const buffer = new DPY_VertexBuffer(kPositionCount, GPU::FVF_XYZ, kPositionCapability);
    return *buffer;
}

OptimizeMeshShaderStrategy::OptimizeMeshShaderStrategy(DPY_MeshShader& meshShader) : meshShader_(meshShader)
{
    // Makes the shared position buffer now, so it exists before any Render needs it.
    PositionBuffer();
    // Without an owner, an index buffer or any indices, ownCount_ stays 0, so Render returns at
    // once and the destructor rewrites nothing.
    DPY_IndexBuffer* indexBuffer = meshShader.Owner ? meshShader.Owner->IndexBuffer() : nullptr;
    if (!indexBuffer || indexBuffer->IndexCount() == 0)
        return;
    // A copy: the buffer is made anew when the strategy goes.
    const void* locked = indexBuffer->Lock(GPU::LOCK_READONLY, 0, 0);
    if (!locked)
        return;
    indices_.resize(indexBuffer->IndexCount());
    // Read as 16-bit indices, IndexCount of them.
    std::memcpy(indices_.data(), locked, indices_.size() * sizeof(uint16_t));
    indexBuffer->Unlock();

    // The span runs from the lowest valid StartIndex to the furthest range end. For example,
    // ranges {10, 5 primitives} and {30, 2} give first 10 and end max(25, 36) = 36, so the own
    // indices are 26 from 10.
    int64_t first = int64_t(indices_.size()), end = 0;
    for (const IndexBufferRange& range : meshShader.Ranges)
        if (range.StartIndex >= 0 && range.PrimitiveCount > 0)
        {
            first = std::min<int64_t>(first, range.StartIndex);
            end = std::max<int64_t>(end, range.StartIndex + int64_t(range.PrimitiveCount) * 3);
        }
    // A range running past the buffer is cut at the buffer's end.
    end = std::min<int64_t>(end, int64_t(indices_.size()));
    // With no valid range, first stays at the index count and end at 0, so ownCount_ stays 0.
    if (first < end)
    {
        ownStart_ = uint32_t(first);
        ownCount_ = uint32_t(end - first);
    }
}

OptimizeMeshShaderStrategy::~OptimizeMeshShaderStrategy()
{
    // values_ is moved out; its outer size is the number of passes Render recorded.
    if (processed_ && !values_.empty())
        Rewrite(Eliminate(std::move(values_), OwnIndices(), ownCount_));
}

void OptimizeMeshShaderStrategy::Render(int32_t)
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY_VertexBuffer& positions = PositionBuffer();
    // A negative vertex count counts as 0. More vertices than the position buffer holds, or a
    // failed processing call, records nothing for this call.
    const uint32_t count = uint32_t(std::max(meshShader_.NbrVertices, 0));
    if (!device || !positions.Api().Buffer() || ownCount_ == 0 || count > kPositionCount ||
        device->ProcessVertices(uint32_t(meshShader_.BaseVertexIndex), 0, count, positions.Api().Buffer(), 0) !=
            GPU::S_OK)
        return;
    // The processed positions are three floats per vertex (FVF_XYZ), so vertex n's first float,
    // the one kept, is at n*3.
    const auto* processed = static_cast<const float*>(positions.Lock(0, 0));
    if (!processed)
        return;
    // Set as soon as one call processed and locked the buffer.
    processed_ = true;
    std::vector<float> values(ownCount_, 0.0f);
    const uint16_t* own = OwnIndices();
    // An index past the processed vertices reads nothing: the pass gets 0 there.
    for (uint32_t i = 0; i < ownCount_; ++i)
        if (own[i] < count)
            values[i] = processed[size_t(own[i]) * 3];
    positions.Unlock();
    values_.push_back(std::move(values));
}

std::vector<std::vector<uint16_t>> OptimizeMeshShaderStrategy::Eliminate(std::vector<std::vector<float>> values,
                                                                         const uint16_t* indices, uint32_t indexCount)
{
    const size_t passes = values.size();
    std::vector<std::vector<uint16_t>> triangles(passes);
    // Passes are handled from the last down, and processedBefore counts those already handled.
    // With 3 passes: pass 2 clears nothing; a full triangle in pass 1 clears pass 0's values for
    // it; one in pass 0 clears passes 0 and 1.
    for (size_t d = passes; d-- > 0;)
    {
        const size_t processedBefore = passes - 1 - d;
        const std::vector<float>& v = values[d];
        for (uint32_t e = 0; e + 2 < indexCount; e += 3)
        {
            // A triangle counts for pass d when its three values sum above 0, and is full at 3 or
            // more. Values 1, 1, 1 keep it and clear it lower; 0, 0, 0.5 only keep it.
            const float x = (v[e + 1] + v[e]) + v[e + 2];
            if (x > 0.0f)
                triangles[d].insert(triangles[d].end(), indices + e, indices + e + 3);
            if (x >= 3.0f)
                for (size_t lower = 0; lower < processedBefore; ++lower)
                    std::fill(values[lower].begin() + e, values[lower].begin() + e + 3, 0.0f);
        }
        // Reports per pass how many of the draw call's triangles it dropped.
        SYS::Report(SYS::Message, 101, "Pass %d : %d triangles eliminated of %d.", int(d),
                    int((indexCount - triangles[d].size()) / 3), int(indexCount / 3));
    }
    return triangles;
}

void OptimizeMeshShaderStrategy::Rewrite(const std::vector<std::vector<uint16_t>>& triangles)
{
    std::vector<uint16_t> kept;
    for (const std::vector<uint16_t>& pass : triangles)
        kept.insert(kept.end(), pass.begin(), pass.end());
    // The other draw calls of the mesh keep their indices where they are: the kept triangles go
    // over this draw call's own indices when they fit there or nothing follows them, else after
    // the buffer's end.
    const bool ownAtEnd = ownStart_ + ownCount_ == indices_.size();
    // With 100 indices and own indices 30 from 40 (not at the end), 24 kept indices go at 40,
    // leaving 64..69 unreferenced. 36 kept indices go at 100, and the buffer grows to 136. If own
    // indices ended the buffer, the buffer is cut at 40 and the kept indices follow.
    const size_t placed = ownAtEnd || kept.size() <= ownCount_ ? ownStart_ : indices_.size();
    std::vector<uint16_t> rewritten(indices_.begin(), ownAtEnd ? indices_.begin() + ownStart_ : indices_.end());
    // Grows only when the kept indices reach past the current end.
    rewritten.resize(std::max(rewritten.size(), placed + kept.size()));
    std::copy(kept.begin(), kept.end(), rewritten.begin() + placed);

    const auto total = uint32_t(rewritten.size());
    // Only a warning; the rewrite goes on.
    if (total > DPY_IndexBuffer::kOldCardIndexLimit)
        SYS::Report(SYS::Warning, 0, "Too many indices in index buffer for old 3D cards");
    DPY_IndexBuffer* indexBuffer = meshShader_.Owner->IndexBuffer();
    // The buffer is made anew with total indices; on failure the ranges are left as they were.
    if (!indexBuffer->CreateBuffer(total, GPU::USAGE_WRITEONLY))
        return;
    // total is 0 only when the own indices started the buffer, ended it, and no triangle was kept.
    if (total > 0)
    {
        auto* written = static_cast<uint16_t*>(indexBuffer->Lock(0, 0, 0));
        if (!written)
            return;
        std::copy(rewritten.begin(), rewritten.end(), written);
        indexBuffer->Unlock();
    }
    // One range per recorded pass, in pass order, laid end to end from placed. For example, placed
    // 40 and passes of 12 and 6 indices give {40, 4} and {52, 2}.
    meshShader_.Ranges.clear();
    auto start = int32_t(placed);
    for (const std::vector<uint16_t>& pass : triangles)
    {
        meshShader_.Ranges.push_back({start, int32_t(pass.size() / 3)});
        start += int32_t(pass.size());
    }
}

} // namespace DPY

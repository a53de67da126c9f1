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
    PositionBuffer();
    DPY_IndexBuffer* indexBuffer = meshShader.Owner ? meshShader.Owner->IndexBuffer() : nullptr;
    if (!indexBuffer || indexBuffer->IndexCount() == 0)
        return;
    // A copy: the buffer is made anew when the strategy goes.
    if (const void* locked = indexBuffer->Lock(GPU::LOCK_READONLY, 0, 0))
    {
        indexCount_ = indexBuffer->IndexCount();
        indices_.resize(indexCount_);
        std::memcpy(indices_.data(), locked, indexCount_ * sizeof(uint16_t));
        indexBuffer->Unlock();
    }
}

OptimizeMeshShaderStrategy::~OptimizeMeshShaderStrategy()
{
    if (processed_ && !values_.empty())
        Rewrite(Eliminate(std::move(values_), indices_.data(), indexCount_));
}

void OptimizeMeshShaderStrategy::Render(int32_t)
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY_VertexBuffer& positions = PositionBuffer();
    const uint32_t count = uint32_t(std::max(meshShader_.NbrVertices, 0));
    if (!device || !positions.Api().Buffer() || indexCount_ == 0 || count > kPositionCount ||
        device->ProcessVertices(uint32_t(meshShader_.BaseVertexIndex), 0, count, positions.Api().Buffer(), 0) !=
            GPU::S_OK)
        return;
    const auto* processed = static_cast<const float*>(positions.Lock(0, 0));
    if (!processed)
        return;
    processed_ = true;
    std::vector<float> values(indexCount_, 0.0f);
    // An index past the processed vertices reads nothing: the pass gets 0 there.
    for (uint32_t i = 0; i < indexCount_; ++i)
        if (indices_[i] < count)
            values[i] = processed[size_t(indices_[i]) * 3];
    positions.Unlock();
    values_.push_back(std::move(values));
}

std::vector<std::vector<uint16_t>> OptimizeMeshShaderStrategy::Eliminate(std::vector<std::vector<float>> values,
                                                                         const uint16_t* indices, uint32_t indexCount)
{
    const size_t passes = values.size();
    std::vector<std::vector<uint16_t>> triangles(passes);
    for (size_t d = passes; d-- > 0;)
    {
        const size_t processedBefore = passes - 1 - d;
        const std::vector<float>& v = values[d];
        for (uint32_t e = 0; e + 2 < indexCount; e += 3)
        {
            const float x = (v[e + 1] + v[e]) + v[e + 2];
            if (x > 0.0f)
                triangles[d].insert(triangles[d].end(), indices + e, indices + e + 3);
            if (x >= 3.0f)
                for (size_t lower = 0; lower < processedBefore; ++lower)
                    std::fill(values[lower].begin() + e, values[lower].begin() + e + 3, 0.0f);
        }
        SYS::Report(SYS::Message, 101, "Pass %d : %d triangles eliminated of %d.", int(d),
                    int((indexCount - triangles[d].size()) / 3), int(indexCount / 3));
    }
    return triangles;
}

void OptimizeMeshShaderStrategy::Rewrite(const std::vector<std::vector<uint16_t>>& triangles)
{
    DPY_IndexBuffer* indexBuffer = meshShader_.Owner->IndexBuffer();
    uint32_t total = 0;
    for (const std::vector<uint16_t>& pass : triangles)
        total += uint32_t(pass.size());
    if (total > DPY_IndexBuffer::kOldCardIndexLimit)
        SYS::Report(SYS::Warning, 0, "Too many indices in index buffer for old 3D cards");
    if (!indexBuffer->CreateBuffer(total, GPU::USAGE_WRITEONLY))
        return;
    if (total > 0)
    {
        auto* written = static_cast<uint16_t*>(indexBuffer->Lock(0, 0, 0));
        if (!written)
            return;
        for (const std::vector<uint16_t>& pass : triangles)
            written = std::copy(pass.begin(), pass.end(), written);
        indexBuffer->Unlock();
    }
    meshShader_.Ranges.clear();
    int32_t start = 0;
    for (const std::vector<uint16_t>& pass : triangles)
    {
        meshShader_.Ranges.push_back({start, int32_t(pass.size() / 3)});
        start += int32_t(pass.size());
    }
}
} // namespace DPY

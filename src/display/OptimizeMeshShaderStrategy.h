#pragma once

#include "display/EffectDef.h"

#include <cstdint>
#include <vector>

class DPY_MeshShader;
class DPY_VertexBuffer;

namespace DPY
{
// Run once over a mesh shader whose effect is compiled with "OPTIMIZE_MESHSHADER": each pass's
// vertex shader flags in its first output float which vertices matter to the pass; when the
// strategy goes, the draw call's indices are rewritten so that each pass draws only its triangles.
// Other draw calls may share the mesh's index buffer: the indices outside this draw call's ranges
// keep their places.
class OptimizeMeshShaderStrategy : public RenderStrategy
{
public:
    // The process-wide buffer the passes' vertices are processed into.
    static constexpr uint32_t kPositionCount = 65536;
    static DPY_VertexBuffer& PositionBuffer();

    // Reads the owner mesh's indices; the draw call's own are those its ranges span.
    explicit OptimizeMeshShaderStrategy(DPY_MeshShader& meshShader);
    // Rewrites the draw call's indices and ranges when a pass was processed.
    ~OptimizeMeshShaderStrategy() override;
    OptimizeMeshShaderStrategy(const OptimizeMeshShaderStrategy&) = delete;
    OptimizeMeshShaderStrategy& operator=(const OptimizeMeshShaderStrategy&) = delete;

    void Render(int32_t pass) override;
    bool SkipPass(int32_t) override { return false; }

    bool Processed() const { return processed_; }

    // Each pass's triangles whose values sum above 0; from the last pass down, a triangle whose
    // values reach 3 clears its values in the passes below those already processed.
    static std::vector<std::vector<uint16_t>> Eliminate(std::vector<std::vector<float>> values, const uint16_t* indices,
                                                        uint32_t indexCount);

private:
    void Rewrite(const std::vector<std::vector<uint16_t>>& triangles);
    const uint16_t* OwnIndices() const { return indices_.data() + ownStart_; }

    DPY_MeshShader& meshShader_;
    // The whole index buffer; the draw call's indices are ownCount_ of them from ownStart_.
    std::vector<uint16_t> indices_;
    uint32_t ownStart_ = 0;
    uint32_t ownCount_ = 0;
    bool processed_ = false;
    std::vector<std::vector<float>> values_;
};
} // namespace DPY

#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DPY_Mesh;
class DPY_Shader;
class SYS_ChunkFile;

namespace DPY
{
class ShaderConstants;

struct IndexBufferRange
{
    int32_t StartIndex = 0;
    int32_t PrimitiveCount = 0;
};
} // namespace DPY

// One draw range set of a mesh: the shader definition it is drawn with, the
// vertices it touches and its index ranges (one per effect pass once optimised).
class DPY_MeshShader
{
public:
    // A name is read into this many bytes, its terminating zero included.
    static constexpr uint32_t kNameCapacity = 128;

    // One range from index 0; the vertices from 0 on.
    void SetSingleRange(int32_t vertexCount, int32_t primitiveCount);

    // Draws with the override shader when one is set, else the given one; without any, the first range
    // with the states as they are. Nothing when every range is empty.
    void Render(uint32_t fvf, DPY_Shader* shader, const DPY::ShaderConstants* constants);
    // Splits the index ranges by pass with the shader's D3DX effect compiled for it: false when the
    // effect is not a D3DX effect or nothing was processed.
    bool Optimize(DPY_Shader* shader, uint32_t fvf, const DPY::ShaderConstants* constants);
    // An empty range draws nothing; a failed draw is reported.
    bool RenderPrimitive(const DPY::IndexBufferRange& range) const;
    // The range of the pass, the last one beyond them; null without ranges.
    const DPY::IndexBufferRange* RangeOfPass(int32_t pass) const;
    bool HasPrimitives() const;

    // A chunk file keeps only the first range.
    bool WriteChunk(SYS_ChunkFile& file) const;
    // Reads one "MHSR" chunk into exactly one range; the owner is left as it was.
    bool ReadChunk(SYS_ChunkFile& file);

    DPY_Mesh* Owner = nullptr;
    std::string ShaderName;
    int32_t BaseVertexIndex = 0;
    int32_t NbrVertices = 0;
    std::vector<DPY::IndexBufferRange> Ranges;
};

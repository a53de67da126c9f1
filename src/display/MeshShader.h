#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DPY_Mesh;
class SYS_ChunkFile;

namespace DPY
{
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

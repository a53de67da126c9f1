#pragma once

#include "display/IndexBufferApi.h"

#include <cstdint>
#include <vector>

class SYS_ChunkFile;

// An array of 16-bit indices on the device.
class DPY_IndexBuffer : public DPY_IndexBufferApi
{
public:
    static constexpr uint32_t kOldCardIndexLimit = 65536;

    // Creates the device buffer for a count above 0.
    explicit DPY_IndexBuffer(uint32_t indexCount = 0, uint32_t usageFlags = 0);
    // Shares the other's device buffer.
    DPY_IndexBuffer(const DPY_IndexBuffer& other) = default;
    DPY_IndexBuffer& operator=(const DPY_IndexBuffer&) = delete;

    // Makes the device buffer with the usage flags and takes the count.
    bool CreateBuffer(uint32_t indexCount, uint32_t usageFlags = 0);

    bool WriteChunk(SYS_ChunkFile& file);
    // Refuses a count whose indices the chunk does not hold.
    bool ReadChunk(SYS_ChunkFile& file);

    // For each vertex below vertexCount, the vertices sharing a primitive of
    // indicesPerPrimitive corners with it, in the order met; indexCount 0 takes every
    // index from startIndex on. neighbours grows to at least vertexCount lists.
    bool CollectVertexNeighbours(std::vector<std::vector<uint32_t>>& neighbours, uint32_t indicesPerPrimitive,
                                 uint32_t vertexCount, int32_t baseVertexIndex, uint32_t startIndex,
                                 uint32_t indexCount);

    uint32_t IndexCount() const { return indexCount_; }

private:
    uint32_t indexCount_ = 0;
};

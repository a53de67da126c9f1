#pragma once

#include "display/VertexBufferApi.h"

#include <cstdint>

class SYS_ChunkFile;

// A typed vertex array on the device: its flexible vertex format, vertex count and
// capability word (usage flags in the low half, vertex size in the high half).
class DPY_VertexBuffer
{
public:
    static constexpr uint32_t kOldCardVertexLimit = 65536;

    DPY_VertexBuffer() = default;
    // Creates the device buffer unless the count is 0.
    DPY_VertexBuffer(uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord);
    virtual ~DPY_VertexBuffer();
    DPY_VertexBuffer(const DPY_VertexBuffer&) = delete;
    DPY_VertexBuffer& operator=(const DPY_VertexBuffer&) = delete;

    // Sets the format and the stream on the device; false when empty.
    virtual bool Activate();

    // A capability word without a vertex size gets that of the format.
    bool Create(uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord);
    // Takes the other's description and shares its device buffer until MakeUnique.
    void ShareFrom(const DPY_VertexBuffer& other);
    // Gives this buffer a device buffer of its own when it shares one.
    void MakeUnique();
    // Lets go of the device buffer and zeroes the description.
    void Release();
    // Moves vertices read for software processing to a hardware buffer and clears that flag;
    // nothing for other buffers.
    bool CopyToHardware();

    // Vertices from first on, count 0 meaning all; null when the buffer cannot be locked.
    void* Lock(uint32_t firstVertex, uint32_t vertexCount, uint32_t lockFlags = 0);
    void Unlock();

    static uint32_t GetVertexSize(uint32_t fvf);
    // Matrices a skinned vertex of the format blends; 0 for unskinned formats.
    static uint32_t GetBlendMatrixCount(uint32_t fvf);

    bool WriteChunk(SYS_ChunkFile& file);
    // Refuses a count whose vertices the chunk does not hold.
    bool ReadChunk(SYS_ChunkFile& file, bool forceSoftwareProcessing);

    uint32_t Fvf() const { return fvf_; }
    uint32_t VertexCount() const { return vertexCount_; }
    uint32_t CapabilityWord() const { return capabilityWord_; }
    uint32_t VertexSize() const { return capabilityWord_ >> 16; }
    uint32_t StreamIndex() const { return streamIndex_; }
    const DPY_VertexBufferApi& Api() const { return api_; }

private:
    DPY_VertexBufferApi api_;
    uint32_t fvf_ = 0;
    uint32_t vertexCount_ = 0;
    uint32_t capabilityWord_ = 0;
    uint32_t streamIndex_ = 0;
};

/*
 * Wraps a device vertex buffer with the vertex format, count and capability word that describe it,
 * and saves it to or loads it from a "VTBF" chunk. Create and ReadChunk fill in the description
 * and have the DPY_VertexBufferApi member make the device buffer. Lock, Unlock and Activate then
 * work through that member, using the vertex size kept in the high half of the capability word.
 * ShareFrom and MakeUnique let several wrappers use one device buffer until one of them needs its
 * own copy.
 */
#include "display/VertexBuffer.h"

#include "core/SYS/ChunkFile.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/ChunkValues.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"

#include <vector>

namespace
{
// Keeps the low 16 usage bits and puts the size in the high half: a size of 32 gives a high half
// of 0x20, which VertexSize() later reads back as 32.
uint32_t WithVertexSize(uint32_t capabilityWord, uint32_t vertexSize)
{
    return (capabilityWord & 0xFFFF) | vertexSize << 16;
}
} // namespace

DPY_VertexBuffer::DPY_VertexBuffer(uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord)
{
    if (vertexCount != 0)
        Create(vertexCount, fvf, capabilityWord);
}

DPY_VertexBuffer::~DPY_VertexBuffer()
{
    Release();
}

bool DPY_VertexBuffer::Activate()
{
    if (vertexCount_ == 0)
        return false;
    DPY_Api* api = DPY_Api::InstancePointer();
    if (!api || !api->Device())
        return SYS::Fail(SYS::Error, 0, "No display device to draw a vertex buffer with");
    api->Device()->SetFVF(fvf_);
    // A nonzero count with no device buffer, as after a default-pool buffer is lost, still sets
    // the format and returns true without binding a stream.
    if (api_.Buffer())
        api->Device()->SetStreamSource(streamIndex_, api_.Buffer(), 0, VertexSize());
    return true;
}

bool DPY_VertexBuffer::Create(uint32_t vertexCount, uint32_t fvf, uint32_t capabilityWord)
{
    if (vertexCount > kOldCardVertexLimit)
        SYS::Report(SYS::Warning, 0, "Too many vertices in vertex buffer for old 3D cards");
    // The test looks at the high half only, so a size the caller gave is kept even when it differs
    // from the format's.
    if ((capabilityWord >> 16) == 0)
        capabilityWord = WithVertexSize(capabilityWord, GetVertexSize(fvf));
    vertexCount_ = vertexCount;
    streamIndex_ = 0;
    if (!api_.Create(capabilityWord, vertexCount, fvf))
    {
        fvf_ = 0;
        return false;
    }
    capabilityWord_ = capabilityWord;
    fvf_ = fvf;
    return true;
}

void DPY_VertexBuffer::ShareFrom(const DPY_VertexBuffer& other)
{
    if (this == &other)
        return;
    api_ = other.api_;
    fvf_ = other.fvf_;
    vertexCount_ = other.vertexCount_;
    capabilityWord_ = other.capabilityWord_;
    streamIndex_ = other.streamIndex_;
}

void DPY_VertexBuffer::MakeUnique()
{
    api_.MakeUnique(vertexCount_);
}

bool DPY_VertexBuffer::CopyToHardware()
{
    // Only a buffer flagged for software processing is moved; the flag is cleared before the move,
    // so a second call returns true without moving again.
    if (!(capabilityWord_ & DPY_VertexBufferApi::kSoftwareProcessing))
        return true;
    capabilityWord_ &= ~uint32_t(DPY_VertexBufferApi::kSoftwareProcessing);
    return api_.CopyToHardware();
}

void DPY_VertexBuffer::Release()
{
    api_.Release();
    fvf_ = vertexCount_ = capabilityWord_ = streamIndex_ = 0;
}

void* DPY_VertexBuffer::Lock(uint32_t firstVertex, uint32_t vertexCount, uint32_t lockFlags)
{
    // Vertex indices become byte ranges: first 10 and count 4 with 32-byte vertices lock 128 bytes
    // from offset 320.
    return api_.Lock(lockFlags, firstVertex * VertexSize(), vertexCount * VertexSize());
}

void DPY_VertexBuffer::Unlock()
{
    api_.Unlock();
}

uint32_t DPY_VertexBuffer::GetVertexSize(uint32_t fvf)
{
    return GPU::VertexSize(fvf);
}

uint32_t DPY_VertexBuffer::GetBlendMatrixCount(uint32_t fvf)
{
    // Each case is one matrix more than the format's numbered betas: XYZB3 gives 4, or 3 when the
    // last beta holds indices.
    uint32_t count = 0;
    switch (fvf & GPU::FVF_POSITION_MASK)
    {
    case GPU::FVF_XYZB1:
        count = 2;
        break;
    case GPU::FVF_XYZB2:
        count = 3;
        break;
    case GPU::FVF_XYZB3:
        count = 4;
        break;
    case GPU::FVF_XYZB4:
        count = 5;
        break;
    case GPU::FVF_XYZB5:
        count = 6;
        break;
    default:
        return 0;
    }
    // The last beta then holds the matrix indices, not a weight.
    return (fvf & GPU::FVF_LASTBETA_UBYTE4) ? count - 1 : count;
}

bool DPY_VertexBuffer::WriteChunk(SYS_ChunkFile& file)
{
    if (!file.BeginChunk(DPY::ChunkValues::Header("VTBF")) ||
        !DPY::ChunkValues::Write(file, vertexCount_, fvf_, capabilityWord_))
        return SYS::Fail(SYS::Error, 0, "Unable to write vertex buffer chunk");
    const uint32_t bytes = vertexCount_ * VertexSize();
    // A buffer that cannot be locked is written without its vertices.
    if (vertexCount_ > 0)
        if (const void* vertices = api_.Lock(GPU::LOCK_READONLY, 0, 0))
        {
            // Offset and size 0 lock the whole buffer. Unlock comes before the error check, so a
            // failed write does not leave the buffer locked.
            const bool written = file.GetStream()->Write(vertices, bytes) == bytes;
            api_.Unlock();
            if (!written)
                return SYS::Fail(SYS::Error, 0, "Unable to write vertex buffer chunk");
        }
    return file.EndChunk();
}

bool DPY_VertexBuffer::ReadChunk(SYS_ChunkFile& file, bool forceSoftwareProcessing)
{
    if (!file.FindChunk(SYS_ChunkFile::MakeId("VTBF")))
        return SYS::Fail(SYS::Error, 0, "Vertex buffer chunk missing");
    uint32_t vertexCount = 0, fvf = 0, capabilityWord = 0;
    bool read = DPY::ChunkValues::Read(file, vertexCount, fvf, capabilityWord);
    const uint32_t size = GetVertexSize(fvf);
    // A nonzero count needs a known vertex size; only then is the chunk checked for room for the
    // vertex data.
    read = read && (vertexCount == 0 || size != 0) && DPY::ChunkValues::Fit(file, 12, vertexCount, size);
    if (!read)
    {
        file.CloseChunk();
        return SYS::Fail(SYS::Error, 0, "Corrupt vertex buffer chunk");
    }
    // The old buffer is released only after the header passes, so a refused chunk leaves it
    // intact.
    Release();
    // With this flag, api_ keeps the vertices in a system-memory buffer rather than moving them to
    // hardware; CopyToHardware moves them later.
    if (forceSoftwareProcessing)
        capabilityWord |= DPY_VertexBufferApi::kSoftwareProcessing;
    // Any vertex size stored in the chunk's word is replaced by the one the format gives.
    capabilityWord = WithVertexSize(capabilityWord, size);
    if (!api_.Create(capabilityWord, vertexCount, fvf))
    {
        file.CloseChunk();
        return SYS::Fail(SYS::Error, 0, "Unable to create vertex buffer");
    }
    fvf_ = fvf;
    vertexCount_ = vertexCount;
    capabilityWord_ = capabilityWord;
    streamIndex_ = 0;
    bool filled = true;
    if (vertexCount > 0)
        if (void* vertices = api_.Lock(0, 0, 0))
        {
            const uint32_t bytes = vertexCount * size;
            filled = file.GetStream()->Read(vertices, bytes) == bytes;
            api_.Unlock();
        }
    file.CloseChunk();
    return filled || SYS::Fail(SYS::Error, 0, "Corrupt vertex buffer chunk");
}

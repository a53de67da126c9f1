/*
 * Wraps a device buffer of 16-bit indices with its count kept beside it, saves and loads it as an
 * IDBF chunk holding the count and then two bytes per index, and derives vertex adjacency from its
 * primitives. CreateBuffer is the path that makes the device buffer again and updates the count;
 * ReadChunk goes through it, so after a successful load the count matches the one read.
 * CollectVertexNeighbours only reads, through a read-only lock.
 */
#include "display/IndexBuffer.h"

#include "core/SYS/ChunkFile.h"
#include "core/SYS/Report.h"
#include "display/ChunkValues.h"

#include <algorithm>

DPY_IndexBuffer::DPY_IndexBuffer(uint32_t indexCount, uint32_t usageFlags)
    : DPY_IndexBufferApi(static_cast<int32_t>(std::min<uint32_t>(indexCount, INT32_MAX)), usageFlags),
      indexCount_(indexCount)
{
    if (indexCount > kOldCardIndexLimit)
        SYS::Report(SYS::Warning, 0, "Too many indices in index buffer for old 3D cards");
}

bool DPY_IndexBuffer::CreateBuffer(uint32_t indexCount, uint32_t usageFlags)
{
    // Counts above INT32_MAX are refused instead of turning negative in the signed cast;
    // indexCount_ changes only on success.
    if (indexCount > INT32_MAX || !Create(static_cast<int32_t>(indexCount), usageFlags))
        return SYS::Fail(SYS::Error, 0, "Unable to create index buffer");
    indexCount_ = indexCount;
    return true;
}

bool DPY_IndexBuffer::WriteChunk(SYS_ChunkFile& file)
{
    if (!file.BeginChunk(DPY::ChunkValues::Header("IDBF")) || !DPY::ChunkValues::Write(file, indexCount_))
        return SYS::Fail(SYS::Error, 0, "Unable to write index buffer chunk");
    // A buffer that cannot be locked is written without its indices.
    if (Buffer() && indexCount_ > 0)
        if (const void* indices = Lock(GPU::LOCK_READONLY, 0, 0))
        {
            // Two bytes per 16-bit index: a count of 10 writes 20 bytes after the count.
            const uint32_t bytes = 2 * indexCount_;
            const bool written = file.GetStream()->Write(indices, bytes) == bytes;
            Unlock();
            if (!written)
                return SYS::Fail(SYS::Error, 0, "Unable to write index buffer chunk");
        }
    return file.EndChunk();
}

bool DPY_IndexBuffer::ReadChunk(SYS_ChunkFile& file)
{
    if (!file.FindChunk(SYS_ChunkFile::MakeId("IDBF")))
        return SYS::Fail(SYS::Error, 0, "Index buffer chunk missing");
    uint32_t indexCount = 0;
    // The count is checked against the chunk before a buffer of that size is made, so a corrupt
    // count is refused before anything is allocated.
    if (!DPY::ChunkValues::Read(file, indexCount) || !DPY::ChunkValues::Fit(file, 4, indexCount, 2))
    {
        // Each failure after the chunk is found closes it before returning.
        file.CloseChunk();
        return SYS::Fail(SYS::Error, 0, "Corrupt index buffer chunk");
    }
    if (!CreateBuffer(indexCount))
    {
        file.CloseChunk();
        return false;
    }
    bool filled = true;
    // A zero count makes the buffer, reads nothing and succeeds.
    if (indexCount > 0)
        if (void* indices = Lock(0, 0, 0))
        {
            filled = file.GetStream()->Read(indices, 2 * indexCount) == 2 * indexCount;
            Unlock();
        }
    file.CloseChunk();
    return filled || SYS::Fail(SYS::Error, 0, "Corrupt index buffer chunk");
}

bool DPY_IndexBuffer::CollectVertexNeighbours(std::vector<std::vector<uint32_t>>& neighbours,
                                              uint32_t indicesPerPrimitive, uint32_t vertexCount,
                                              int32_t baseVertexIndex, uint32_t startIndex, uint32_t indexCount)
{
    if (indicesPerPrimitive == 0)
        return SYS::Fail(SYS::Error, 0, "No corners per primitive to collect neighbours from");
    // All indices means all from the start on: the whole count would run past the end.
    const uint64_t used = indexCount ? indexCount : (startIndex <= indexCount_ ? indexCount_ - startIndex : 0);
    if (uint64_t(startIndex) + used > indexCount_ || !Buffer())
        return SYS::Fail(SYS::Error, 0, "Index range outside the index buffer");
    const auto* indices = static_cast<const uint16_t*>(Lock(GPU::LOCK_READONLY, 0, 0));
    if (!indices)
        return SYS::Fail(SYS::Error, 0, "Unable to lock index buffer");
    if (neighbours.size() < vertexCount)
        neighbours.resize(vertexCount);
    const auto link = [&neighbours](uint32_t from, uint32_t to)
    {
        std::vector<uint32_t>& list = neighbours[from];
        // The linear search keeps each list free of duplicates when primitives share an edge.
        if (std::find(list.begin(), list.end(), to) == list.end())
            list.push_back(to);
    };
    // Integer division drops a trailing partial primitive: 10 indices at 3 corners give 3
    // primitives, and the tenth index is ignored.
    const uint64_t primitives = used / indicesPerPrimitive;
    for (uint64_t primitive = 0; primitive < primitives; ++primitive)
    {
        const uint16_t* corners = indices + startIndex + primitive * indicesPerPrimitive;
        // Every pair of corners in a primitive is linked both ways, so a triangle gives each of
        // its vertices the other two.
        for (uint32_t j = 0; j < indicesPerPrimitive; ++j)
            for (uint32_t l = j + 1; l < indicesPerPrimitive; ++l)
            {
                // baseVertexIndex shifts each stored index in 64 bits, and pairs that land below 0
                // or at or above vertexCount are skipped rather than failing.
                const int64_t a = int64_t(corners[j]) + baseVertexIndex;
                const int64_t b = int64_t(corners[l]) + baseVertexIndex;
                if (a < 0 || b < 0 || a >= vertexCount || b >= vertexCount)
                    continue;
                link(uint32_t(a), uint32_t(b));
                link(uint32_t(b), uint32_t(a));
            }
    }
    Unlock();
    return true;
}

/*
 * Reads and writes nested chunks, each a header of identifier and size followed by data padded to
 * four bytes, over a stream that is owned only when Open made it. A fixed stack of entries tracks
 * the open chunks. Writing pushes in BeginChunk and pops in EndChunk, which patches the size in
 * place. Reading pushes through PushReadEntry, bounded by ReadLimit, and pops in CloseChunk. Calls
 * must nest: each BeginChunk needs an EndChunk, and each OpenChunk or successful FindChunk needs a
 * CloseChunk.
 */
#include "core/SYS/ChunkFile.h"

#include "core/SYS/Report.h"

#include <memory>

namespace
{
uint64_t PaddedSize(uint32_t size)
{
    // Rounds up to a multiple of 4 in 64 bits, so a size near the 32-bit maximum does not wrap: 5
    // gives 8, and 8 stays 8.
    return (static_cast<uint64_t>(size) + 3) & ~uint64_t(3);
}
} // namespace

bool SYS_ChunkFile::Open(const std::string& path, uint32_t mode)
{
    // Releases a stream that an earlier Open made before taking the new one.
    Close();
    auto stream = std::make_unique<SYS_FileStream>(path, mode);
    if (!stream->IsOpen())
    {
        stream_ = nullptr;
        return false;
    }
    stream_ = stream.release();
    ownsStream_ = true;
    depth_ = 0;
    return true;
}

void SYS_ChunkFile::Close()
{
    if (ownsStream_)
    {
        delete stream_;
        stream_ = nullptr;
    }
    ownsStream_ = false;
}

void SYS_ChunkFile::Pop()
{
    entries_[--depth_] = SYS_ChunkEntry();
}

bool SYS_ChunkFile::BeginChunk(const SYS_ChunkHeader& header)
{
    if (!stream_ || depth_ == kMaxDepth)
        return false;
    SYS_ChunkEntry& entry = entries_[depth_++];
    entry.header = header;
    // The size field follows the four-byte identifier; EndChunk seeks back to this position to
    // patch it.
    entry.position = static_cast<int64_t>(stream_->Tell()) + 4;
    if (stream_->Write(&header, sizeof header) == sizeof header)
        return true;
    // A failed header write leaves no entry pushed.
    Pop();
    return false;
}

bool SYS_ChunkFile::EndChunk()
{
    if (!stream_ || depth_ == 0)
        return false;
    SYS_ChunkEntry& entry = entries_[depth_ - 1];
    uint32_t end = stream_->Tell();
    // The data starts 4 bytes past the size field. Example: a header written at 100 puts the size
    // field at 104 and the data at 108, so an end of 113 gives a size of 5, padded with 3 zeros to
    // 8.
    const uint32_t size = static_cast<uint32_t>(end - entry.position - 4);
    static const uint8_t zeros[3] = {};
    if (const uint32_t padding = static_cast<uint32_t>(PaddedSize(size) - size); padding != 0)
    {
        stream_->Write(zeros, padding);
        end = stream_->Tell();
    }
    const uint32_t sizeField = static_cast<uint32_t>(entry.position);
    const bool written = stream_->Seek(static_cast<int32_t>(sizeField), SYS_File::kBegin) == sizeField &&
                         stream_->Write(size) == sizeof size;
    // Returns to the end of the padded data whether or not the patch succeeded, so writing
    // continues after the chunk.
    stream_->Seek(static_cast<int32_t>(end), SYS_File::kBegin);
    entry.header.size = size;
    Pop();
    return written;
}

uint64_t SYS_ChunkFile::ReadLimit()
{
    if (depth_ > 0)
    {
        const SYS_ChunkEntry& parent = entries_[depth_ - 1];
        // When reading, the parent's position is its data start, so this sum is its data end,
        // which excludes the padding.
        return static_cast<uint64_t>(parent.position) + parent.header.size;
    }
    const uint32_t position = stream_->Tell();
    const uint32_t end = stream_->Seek(0, SYS_File::kEnd);
    stream_->Seek(static_cast<int32_t>(position), SYS_File::kBegin);
    return end;
}

bool SYS_ChunkFile::PushReadEntry()
{
    if (depth_ == kMaxDepth)
        return SYS::Fail(SYS::Error, 0, "SYS_ChunkFile: chunks nested deeper than %u", unsigned(kMaxDepth));
    const uint64_t limit = ReadLimit();
    const uint32_t start = stream_->Tell();
    // The end of the parent: no chunk left, which is no fault.
    if (start >= limit)
        return false;
    SYS_ChunkHeader header;
    // Computed in 64 bits so that a start near the 32-bit limit cannot wrap past the limit checks.
    const uint64_t dataStart = start + uint64_t(sizeof header);
    // The header is read only after checking that it fits before the limit, and its size is then
    // checked against the same limit.
    if (dataStart > limit || stream_->Read(&header, sizeof header) != sizeof header || dataStart + header.size > limit)
    {
        // Rewinds so that a chunk that does not fit leaves the position as it was.
        stream_->Seek(static_cast<int32_t>(start), SYS_File::kBegin);
        return SYS::Fail(SYS::Error, 0, "SYS_ChunkFile: the chunk at offset %u does not fit in its parent", start);
    }
    SYS_ChunkEntry& entry = entries_[depth_++];
    entry.header = header;
    entry.position = static_cast<int64_t>(dataStart);
    currentSize_ = header.size;
    return true;
}

bool SYS_ChunkFile::OpenChunk(SYS_ChunkEntry** entry)
{
    if (!stream_ || !PushReadEntry())
        return false;
    if (entry)
        *entry = &entries_[depth_ - 1];
    return true;
}

bool SYS_ChunkFile::FindChunk(uint32_t id)
{
    if (!stream_)
        return false;
    const uint32_t start = stream_->Tell();
    while (PushReadEntry())
    {
        if (entries_[depth_ - 1].header.id == id)
            return true;
        // Skips the unwanted chunk's padded data and pops it, so the next pass reads the sibling's
        // header.
        CloseChunk();
    }
    // Also reached when PushReadEntry fails on a chunk that does not fit; the position is restored
    // in both cases.
    stream_->Seek(static_cast<int32_t>(start), SYS_File::kBegin);
    return false;
}

bool SYS_ChunkFile::CloseChunk()
{
    if (!stream_ || depth_ == 0)
        return false;
    const SYS_ChunkEntry& entry = entries_[depth_ - 1];
    // Skips the padding too: a chunk of size 5 with data at 108 leaves the position at 116.
    stream_->Seek(static_cast<int32_t>(entry.position + PaddedSize(entry.header.size)), SYS_File::kBegin);
    Pop();
    return true;
}

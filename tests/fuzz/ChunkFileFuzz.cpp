// Chunk files (meshes, models) come from the data folders: any bytes must be
// walked without reading outside the chunks, the stream or the chunk stack.
#include "core/SYS/ChunkFile.h"
#include "core/SYS/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The fuzzer's bytes as a read-only stream.
class ByteStream : public SYS_Stream_ABC
{
public:
    ByteStream(const uint8_t* data, size_t size) : data_(data), size_(static_cast<uint32_t>(size)) {}

    uint32_t Read(void* buffer, uint32_t size) override
    {
        const uint32_t count = std::min(size, size_ - position_);
        std::memcpy(buffer, data_ + position_, count);
        position_ += count;
        return count;
    }
    uint32_t Seek(int32_t offset, int origin) override
    {
        // Origin 0 counts from the start, 2 from the end, and any other value from the current
        // position.
        const int64_t base = origin == 0 ? 0 : origin == 2 ? size_ : position_;
        const int64_t target = base + offset;
        // A target before the start or past the end jumps to the end, so later reads return
        // nothing; Seek(-1, 0) on 10 bytes leaves the position at 10.
        position_ = target < 0 || target > size_ ? size_ : static_cast<uint32_t>(target);
        return position_;
    }
    uint32_t Tell() override { return position_; }
    uint32_t Write(const void*, uint32_t) override { return 0; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_ = 0;
};

// Opens chunks one after another until the budget runs out or OpenChunk fails. It reads a file
// version from each "VER." chunk and recurses into every other chunk of at least 8 bytes.
void Walk(SYS_ChunkFile& file, int budget)
{
    SYS_ChunkEntry* entry = nullptr;
    // The decrement happens before OpenChunk, so even a failed attempt uses up one unit. Each
    // child call gets this level's remaining budget by value, which keeps the nesting depth below
    // the starting budget.
    while (budget-- > 0 && file.OpenChunk(&entry))
    {
        if (entry->header.id == SYS_ChunkFile::MakeId("VER."))
        {
            SYS::FileVersion version;
            SYS::FileVersion::Read(*file.GetStream(), version);
        }
        else if (entry->header.size >= 8)
            Walk(file, budget);
        // Each successful OpenChunk is matched by a CloseChunk, so the chunk stack stays balanced
        // on the way back up.
        file.CloseChunk();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteStream stream(data, size);
    SYS_ChunkFile file(&stream);
    Walk(file, 4096);
    // Rewinds to the start so that FindChunk searches the whole input, not from wherever Walk left
    // the stream.
    stream.Seek(0, 0);
    file.FindChunk(SYS_ChunkFile::MakeId("MESH"));
    char text[16];
    // Reads into a 16-byte buffer from wherever FindChunk left the stream, so the string read has
    // to respect the buffer's size.
    stream.ReadString(text, sizeof text);
    return 0;
}

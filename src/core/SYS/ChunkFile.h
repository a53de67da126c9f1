#pragma once

#include "core/SYS/Stream.h"

#include <cstdint>
#include <string>

// The header of a chunk: four identifier characters in file order, then the size
// of the data, which is padded with zeros to a multiple of 4.
struct SYS_ChunkHeader
{
    uint32_t id = 0;
    uint32_t size = 0;
};

struct SYS_ChunkEntry
{
    SYS_ChunkHeader header;
    // Read: the stream position of the data; written: that of the size field; -1 free.
    int64_t position = -1;
};

// Nested chunks over a stream, walked with a stack of open chunks. Reading never
// goes past the end of the enclosing chunk or of the stream: a size that does not
// fit there makes the chunk unreadable.
class SYS_ChunkFile
{
public:
    static constexpr int kMaxDepth = 256;

    // The identifier of four characters, as stored ("MESH").
    static constexpr uint32_t MakeId(const char (&text)[5])
    {
        return static_cast<uint8_t>(text[0]) | static_cast<uint8_t>(text[1]) << 8 |
               static_cast<uint8_t>(text[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
    }

    explicit SYS_ChunkFile(SYS_Stream_ABC* stream = nullptr) : stream_(stream) {}
    SYS_ChunkFile(const SYS_ChunkFile&) = delete;
    SYS_ChunkFile& operator=(const SYS_ChunkFile&) = delete;
    ~SYS_ChunkFile() { Close(); }

    // Opens the path for reading through the current file system, or for writing
    // with mode kWrite.
    bool Open(const std::string& path, uint32_t mode = SYS_File::kRead);
    void Close();
    SYS_Stream_ABC* GetStream() { return stream_; }

    // Writing: the header's size is a placeholder that EndChunk fills in.
    bool BeginChunk(const SYS_ChunkHeader& header);
    bool EndChunk();

    // Reading: opens the chunk at the position. False at the end of the enclosing
    // data or of the stream, with position and stack as they were.
    bool OpenChunk(SYS_ChunkEntry** entry = nullptr);
    // Opens the next chunk with this identifier at this level, skipping others;
    // false with position and stack as they were when there is none.
    bool FindChunk(uint32_t id);
    // Moves past the current chunk's padded data and closes it.
    bool CloseChunk();

    uint32_t GetCurrentSize() const { return currentSize_; }
    int GetDepth() const { return depth_; }

private:
    // Where reading must stop: the data end of the open chunk, else the stream end.
    uint64_t ReadLimit();
    // Reads the header at the position into a new top entry; false (nothing pushed)
    // when it does not fit within the limit.
    bool PushReadEntry();
    void Pop();

    SYS_ChunkEntry entries_[kMaxDepth];
    int depth_ = 0;
    SYS_Stream_ABC* stream_;
    uint32_t currentSize_ = 0;
    bool ownsStream_ = false;
};

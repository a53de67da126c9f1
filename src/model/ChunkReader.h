#pragma once

#include "core/SYS/ChunkFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MDL
{

// Reads inside the data of the chunk open in a chunk file: nothing is read past its end, and a
// count is checked against the bytes left before anything is allocated for it.
class ChunkReader
{
public:
    explicit ChunkReader(SYS_ChunkFile& file) : file_(file) {}

    // Reads are bounded by the chunk the file has just opened.
    void BoundToOpenChunk();
    uint32_t Remaining();
    bool ReadBytes(void* buffer, uint32_t size);
    template <class T> bool Read(T& value) { return ReadBytes(&value, sizeof value); }
    bool Skip(uint32_t size);
    // A non-negative int32 count of records of at least bytesEach bytes that the rest holds.
    bool ReadCount(int32_t& count, uint32_t bytesEach);
    // An int32 count, then each entry's int32 length (with its zero) and bytes. Reading stops
    // at a short entry, keeping the entries before it; false when not even the count is there.
    bool ReadStringList(std::vector<std::string>& list);
    // A fixed-size field holding zero-terminated text.
    bool ReadFixedText(uint32_t size, std::string& text);

private:
    SYS_ChunkFile& file_;
    uint32_t end_ = 0;
};

// Opens the file's first chunk, which must be "VER.", reads the version inside it and closes it.
bool ReadVersionChunk(SYS_ChunkFile& file, SYS::FileVersion& version);
// Whether the version is major.minor or later.
bool IsAtLeast(const SYS::FileVersion& version, uint16_t major, uint16_t minor);

} // namespace MDL

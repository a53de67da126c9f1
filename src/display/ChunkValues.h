#pragma once

#include "core/SYS/ChunkFile.h"

#include <cstdint>

// The fixed-size fields of the mesh chunks, read and written in order.
namespace DPY::ChunkValues
{
template <class... T> bool Write(SYS_ChunkFile& file, const T&... values)
{
    SYS_Stream_ABC* stream = file.GetStream();
    return stream && ((stream->Write(values) == sizeof values) && ...);
}

template <class... T> bool Read(SYS_ChunkFile& file, T&... values)
{
    SYS_Stream_ABC* stream = file.GetStream();
    return stream && ((stream->Read(values) == sizeof values) && ...);
}

// Whether the open chunk holds fixed bytes, then count items of itemSize bytes.
inline bool Fit(const SYS_ChunkFile& file, uint64_t fixedBytes, uint64_t count, uint64_t itemSize)
{
    return fixedBytes + count * itemSize <= file.GetCurrentSize();
}

inline SYS_ChunkHeader Header(const char (&id)[5])
{
    return SYS_ChunkHeader{SYS_ChunkFile::MakeId(id), 0};
}
} // namespace DPY::ChunkValues

/*
 * Backs the stream interface with a public byte vector and one read/write position that every call
 * shares, so tests can fill data up front or inspect it after writing.
 */
#pragma once

#include "core/SYS/Stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZephTest
{
// A growable byte stream: writes extend it, reads stop at its end, seeks clamp to it.
class MemoryStream : public SYS_Stream_ABC
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}

    using SYS_Stream_ABC::Read;
    using SYS_Stream_ABC::Write;

    std::uint32_t Read(void* buffer, std::uint32_t size) override
    {
        // Reads stop at the end. With 10 bytes and position 7, a read of 8 copies 3 bytes and
        // returns 3.
        const std::uint32_t count = std::min<std::uint32_t>(size, Size() - position);
        std::memcpy(buffer, data.data() + position, count);
        position += count;
        return count;
    }
    std::uint32_t Seek(std::int32_t offset, int origin) override
    {
        // Origin 0 counts from the start, 2 from the end, and any other value from the current
        // position. The sum is clamped to [0, Size()], so Seek(-6, 1) at position 4 lands on 0,
        // and Seek(5, 2) on 10 bytes lands on 10.
        const std::int64_t base = origin == 0 ? 0 : origin == 2 ? Size() : position;
        position = std::uint32_t(std::clamp<std::int64_t>(base + offset, 0, Size()));
        return position;
    }
    std::uint32_t Tell() override { return position; }
    std::uint32_t Write(const void* buffer, std::uint32_t size) override
    {
        // Writing past the end grows the vector first; otherwise bytes are overwritten in place.
        if (data.size() < position + size)
            data.resize(position + size);
        std::memcpy(data.data() + position, buffer, size);
        position += size;
        return size;
    }

    std::uint32_t Size() const { return std::uint32_t(data.size()); }

    std::vector<std::uint8_t> data;
    std::uint32_t position = 0;
};
} // namespace ZephTest

/*
 * Presents a fuzzer's byte buffer, which it does not own, as a read-only SYS_File. The size is
 * clamped to INT32_MAX so that every position fits the int32 offsets that Seek takes. Read copies
 * at most the bytes that remain, and writes store nothing.
 */
#pragma once

#include "core/SYS/File.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The fuzzer's bytes as a read-only file.
class ByteFile : public SYS_File
{
public:
    ByteFile(const uint8_t* data, size_t size)
        : SYS_File(kRead), data_(data), size_(static_cast<uint32_t>(std::min<size_t>(size, INT32_MAX)))
    {
    }

    uint32_t Read(void* buffer, uint32_t size) override
    {
        // With 10 bytes at position 8, a request for 5 bytes copies 2, and later reads return 0.
        const uint32_t count = std::min(size, size_ - position_);
        if (count)
            std::memcpy(buffer, data_ + position_, count);
        position_ += count;
        return count;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    uint32_t Seek(int32_t offset, int origin) override
    {
        const int64_t base = origin == kBegin ? 0 : origin == kEnd ? size_ : position_;
        const int64_t target = base + offset;
        // Targets are clamped into the range 0 to size_: on 10 bytes, Seek(-3, kBegin) gives 0 and
        // Seek(5, kEnd) gives 10.
        position_ = target < 0 ? 0 : target > size_ ? size_ : static_cast<uint32_t>(target);
        return position_;
    }
    uint32_t Tell() override { return position_; }
    uint32_t GetSize() override { return size_; }
    bool Flush() override { return true; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_ = 0;
};

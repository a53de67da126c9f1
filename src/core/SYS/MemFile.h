#pragma once

#include "core/SYS/File.h"

#include <gc/gc_allocator.h>
#include <memory>
#include <vector>

class SYS_FileSystem;

namespace SYS
{
// File contents hold no pointers: the collector allocates them atomic.
using ByteVector = std::vector<uint8_t, gc_allocator<uint8_t>>;
} // namespace SYS

// A file whose bytes are held in memory.
class SYS_MemFile : public SYS_File
{
public:
    using SYS_File::SYS_File;

    uint32_t Tell() override { return position_; }
    uint32_t GetSize() override { return static_cast<uint32_t>(Bytes().size()); }
    // Origin 0 from the start, 2 from the end, any other from the position; the
    // result is clamped to the size (a negative one too).
    uint32_t Seek(int32_t offset, int origin) override;

    // Null when there are no bytes.
    virtual const uint8_t* GetData() const;
    // The byte at the position; null at or past the end.
    virtual const uint8_t* GetCurrent() const;
    virtual const uint8_t* GetEnd() const;

    // Copies the line at the position into buffer (at most capacity - 1 bytes, then
    // a terminating zero) and moves past it and the line-ending bytes after it. Bytes
    // below 32 and from 128 up end a line. The copied count; 0 at the end.
    uint32_t ReadLine(char* buffer, uint32_t capacity);

    const std::string& GetName() const { return name_; }

protected:
    virtual const SYS::ByteVector& Bytes() const = 0;
    // Copies up to size bytes from the position and advances.
    uint32_t ReadBytes(void* buffer, uint32_t size);

    std::string name_;
    uint32_t position_ = 0;
};

namespace SYS
{
// A whole file read into memory; never written.
class ReadOnlyMemFile : public SYS_MemFile
{
public:
    ReadOnlyMemFile();
    // Another file over the same bytes, with its own position 0. The bytes are
    // never written, so openings share them instead of copying them.
    explicit ReadOnlyMemFile(const ReadOnlyMemFile& other);

    // Reads the whole file through fileSystem.
    bool Load(const std::string& path, SYS_FileSystem& fileSystem);

    uint32_t Read(void* buffer, uint32_t size) override { return ReadBytes(buffer, size); }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    bool Flush() override { return true; }

private:
    const ByteVector& Bytes() const override { return *bytes_; }

    std::shared_ptr<const ByteVector> bytes_;
};

// Bytes gathered in memory and written back to disk whole, through the file
// system's ReplaceFile: a failed, interrupted or concurrent write never leaves a
// truncated or mixed file behind.
class WritableMemFile : public SYS_MemFile
{
public:
    static constexpr uint32_t kGrowthStep = 10240;

    // Mode kWrite or kReadWrite.
    explicit WritableMemFile(uint32_t mode);
    // Writes back pending bytes.
    ~WritableMemFile() override;

    // kWrite checks that the file can be written and replaces its content at the
    // write-back (nothing written gives an empty file); kReadWrite reads what it holds.
    bool Open(const std::string& path, SYS_FileSystem& fileSystem);

    uint32_t Read(void* buffer, uint32_t size) override { return ReadBytes(buffer, size); }
    uint32_t Write(const void* buffer, uint32_t size) override;
    // Writes back when dirty; true when every byte reached the disk.
    bool Flush() override;

    uint32_t GetCapacity() const { return static_cast<uint32_t>(bytes_.capacity()); }
    bool IsDirty() const { return dirty_; }

private:
    const ByteVector& Bytes() const override { return bytes_; }

    SYS_FileSystem* fileSystem_ = nullptr;
    ByteVector bytes_;
    bool dirty_ = false;
};
} // namespace SYS

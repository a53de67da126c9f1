/*
 * Holds a file's bytes in memory behind the SYS_File interface: the base class keeps the position
 * and seeks and reads over whatever vector a subclass returns from Bytes(). ReadOnlyMemFile loads
 * a whole file once, and its copies share those bytes, each with its own position. WritableMemFile
 * gathers writes in a growable buffer marked dirty and hands all of it to the file system's
 * ReplaceFile on Flush or destruction.
 */
#include "core/SYS/MemFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

uint32_t SYS_MemFile::Seek(int32_t offset, int origin)
{
    const uint32_t size = GetSize();
    uint32_t base = position_;
    if (origin == kBegin)
        base = 0;
    else if (origin == kEnd)
        base = size;
    // The sum is taken in 64 bits so that a negative offset or one beyond the 32-bit range cannot
    // wrap. An out-of-range target lands on the size, not on 0: with size 100 and position 40,
    // Seek(-50, current) gives -10 and moves to 100.
    const int64_t target = static_cast<int64_t>(base) + offset;
    position_ = target < 0 || target > size ? size : static_cast<uint32_t>(target);
    return position_;
}

const uint8_t* SYS_MemFile::GetData() const
{
    return Bytes().empty() ? nullptr : Bytes().data();
}

const uint8_t* SYS_MemFile::GetCurrent() const
{
    return position_ < Bytes().size() ? Bytes().data() + position_ : nullptr;
}

const uint8_t* SYS_MemFile::GetEnd() const
{
    return Bytes().data() + Bytes().size();
}

uint32_t SYS_MemFile::ReadLine(char* buffer, uint32_t capacity)
{
    if (capacity == 0)
        return 0;
    const uint8_t* current = GetCurrent();
    buffer[0] = 0;
    if (!current)
        return 0;
    const uint8_t* end = GetEnd();
    const auto endsLine = [](uint8_t byte) { return byte < 32 || byte >= 128; };
    // The first byte is taken whatever it is, so that a line always advances.
    const uint8_t* stop = current + 1;
    while (stop < end && !endsLine(*stop))
        ++stop;
    const uint32_t length = static_cast<uint32_t>(stop - current);
    // A line longer than capacity - 1 is cut, yet the position still moves past all of it:
    // "abc\ndef" with capacity 3 copies "ab" and leaves the position on 'd'.
    const uint32_t copied = std::min(length, capacity - 1);
    std::memcpy(buffer, current, copied);
    buffer[copied] = 0;
    // Runs of line-ending bytes are skipped together, so blank lines never come back as lines of
    // their own.
    while (stop < end && endsLine(*stop))
        ++stop;
    position_ = static_cast<uint32_t>(stop - Bytes().data());
    return copied;
}

uint32_t SYS_MemFile::ReadBytes(void* buffer, uint32_t size)
{
    const uint32_t used = GetSize();
    // This also covers the position -1 of a ReadOnlyMemFile that was never loaded.
    if (position_ >= used)
        return 0;
    const uint32_t count = std::min(size, used - position_);
    std::memcpy(buffer, Bytes().data() + position_, count);
    position_ += count;
    return count;
}

namespace SYS
{
ReadOnlyMemFile::ReadOnlyMemFile() : SYS_MemFile(SYS_File::kRead), bytes_(std::make_shared<const ByteVector>())
{
    // Past any size, so reads return nothing until Load sets position 0.
    position_ = static_cast<uint32_t>(-1);
}

ReadOnlyMemFile::ReadOnlyMemFile(const ReadOnlyMemFile& other) : SYS_MemFile(SYS_File::kRead), bytes_(other.bytes_)
{
    name_ = other.name_;
}

bool ReadOnlyMemFile::Load(const std::string& path, SYS_FileSystem& fileSystem)
{
    // Emptied first, so a failed open leaves an empty file; copies made earlier keep the old
    // bytes.
    bytes_ = std::make_shared<const ByteVector>();
    const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(fileSystem, path, SYS_File::kRead));
    if (!file)
        return false;
    auto bytes = std::make_shared<ByteVector>(file->GetSize());
    // A file that shrank meanwhile keeps what could be read.
    if (!bytes->empty())
        bytes->resize(file->Read(bytes->data(), static_cast<uint32_t>(bytes->size())));
    bytes_ = std::move(bytes);
    name_ = path;
    position_ = 0;
    return true;
}

WritableMemFile::WritableMemFile(uint32_t mode) : SYS_MemFile(mode) {}

WritableMemFile::~WritableMemFile()
{
    Flush();
}

bool WritableMemFile::Open(const std::string& path, SYS_FileSystem& fileSystem)
{
    bytes_ = ByteVector();
    dirty_ = false;
    if (mode_ != kWrite && mode_ != kReadWrite)
        return false;
    // An existing file is opened without emptying it: it keeps its content until
    // the write-back replaces it.
    const uint32_t probeMode = mode_ == kWrite && !fileSystem.Exists(path) ? kWrite : kReadWrite;
    const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(fileSystem, path, probeMode));
    if (!file)
        return false;
    if (mode_ == kReadWrite)
    {
        const uint32_t size = file->GetSize();
        bytes_.reserve(size);
        bytes_.resize(size);
        bytes_.resize(file->Read(bytes_.data(), size));
    }
    name_ = path;
    position_ = 0;
    // Kept for Flush and the destructor, which write back through it; the file system must outlive
    // this file.
    fileSystem_ = &fileSystem;
    // Opening for writing empties the file: the write-back replaces its content even
    // when nothing is written.
    dirty_ = mode_ == kWrite;
    return true;
}

uint32_t WritableMemFile::Write(const void* buffer, uint32_t size)
{
    if (size == 0)
        return 0;
    const uint64_t needed = static_cast<uint64_t>(position_) + size;
    if (needed > UINT32_MAX)
        return 0;
    // Capacity grows by kGrowthStep beyond the need, so a run of small writes reallocates rarely:
    // writing 100 bytes at position 0 of an empty buffer reserves 10339.
    if (needed > bytes_.capacity())
        bytes_.reserve(needed - 1 + kGrowthStep);
    if (needed > bytes_.size())
        bytes_.resize(needed);
    std::memcpy(bytes_.data() + position_, buffer, size);
    position_ += size;
    dirty_ = true;
    return size;
}

bool WritableMemFile::Flush()
{
    if (!dirty_ || !fileSystem_)
        return true;
    // On failure dirty_ stays set, so a later Flush or the destructor tries again.
    if (!fileSystem_->ReplaceFile(name_, bytes_.data(), GetSize()))
        return false;
    dirty_ = false;
    return true;
}
} // namespace SYS

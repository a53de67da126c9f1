/*
 * Length-prefixed strings are read and written through the virtual Read, Seek, Tell and Write of
 * SYS_Stream_ABC, and the version record is read from the same calls. SYS_FileStream forwards
 * these calls to a SYS_File opened through SYS::CurrentFileSystem. It answers 0 to every call when
 * no file was opened.
 */
#include "core/SYS/Stream.h"

#include <algorithm>
#include <cstring>

namespace SYS
{
bool FileVersion::Read(SYS_Stream_ABC& stream, FileVersion& version)
{
    // The text must also read successfully; ReadString answers 0 on a short read.
    return stream.Read(&version.major, 2) == 2 && stream.Read(&version.minor, 2) == 2 &&
           stream.ReadString(version.text, kTextCapacity) != 0;
}
} // namespace SYS

uint32_t SYS_Stream_ABC::ReadString(char* buffer, uint32_t capacity)
{
    uint32_t length = 0;
    if (capacity == 0 || Read(length) != sizeof length)
        return 0;
    const uint32_t count = std::min(length, capacity);
    if (Read(buffer, count) != count)
        return 0;
    // For example, capacity 8 and a stored length of 12: 8 bytes are read, buffer[7] becomes 0,
    // and 4 bytes are skipped. The result is 16.
    buffer[count < capacity ? count : capacity - 1] = 0;
    if (count < length)
    {
        const uint32_t rest = length - count;
        const uint32_t position = Tell();
        // The relative seek (origin 1) must land exactly rest bytes further on; otherwise the read
        // counts as failed.
        if (rest > INT32_MAX || Seek(static_cast<int32_t>(rest), 1) != position + rest)
            return 0;
    }
    return length + 4;
}

uint32_t SYS_Stream_ABC::WriteString(const char* text)
{
    // The +1 stores the terminating zero, matching what ReadString expects the length to count.
    const uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
    if (Write(length) != sizeof length || Write(text, length) != length)
        return 0;
    return length + 4;
}

SYS_FileStream::SYS_FileStream(const std::string& path, uint32_t mode)
{
    if (SYS::CurrentFileSystem)
        file_.reset(SYS_FileSystem::OpenFile(*SYS::CurrentFileSystem, path, mode));
}

uint32_t SYS_FileStream::Read(void* buffer, uint32_t size)
{
    return file_ && size ? file_->Read(buffer, size) : 0;
}

uint32_t SYS_FileStream::Seek(int32_t position, int origin)
{
    return file_ ? file_->Seek(position, origin) : 0;
}

uint32_t SYS_FileStream::Tell()
{
    return file_ ? file_->Tell() : 0;
}

uint32_t SYS_FileStream::Write(const void* buffer, uint32_t size)
{
    return file_ && size ? file_->Write(buffer, size) : 0;
}

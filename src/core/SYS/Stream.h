#pragma once

#include "core/SYS/File.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

class SYS_Stream_ABC;

namespace SYS
{
// The version record that readers fill from a file's version chunk.
struct FileVersion
{
    static constexpr uint32_t kTextCapacity = 256;

    // A 16-bit major, a 16-bit minor and a length-prefixed text; false on a short read.
    static bool Read(SYS_Stream_ABC& stream, FileVersion& version);

    uint16_t major = 0;
    uint16_t minor = 0;
    char text[kTextCapacity] = {};
};
} // namespace SYS

// A binary stream. Values are read and written in the platform's byte order
// (little-endian), without conversion.
class SYS_Stream_ABC
{
public:
    SYS_Stream_ABC() = default;
    SYS_Stream_ABC(const SYS_Stream_ABC&) = delete;
    SYS_Stream_ABC& operator=(const SYS_Stream_ABC&) = delete;
    virtual ~SYS_Stream_ABC() = default;

    // Bytes read or written.
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
    // Origin 0 start, 1 current, 2 end; the new position.
    virtual uint32_t Seek(int32_t position, int origin) = 0;
    virtual uint32_t Tell() = 0;
    virtual uint32_t Write(const void* buffer, uint32_t size) = 0;

    // A typed read or write of one value: the bytes transferred.
    template <class T> uint32_t Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "a scalar");
        return Read(&value, sizeof value);
    }
    template <class T> uint32_t Write(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "a scalar");
        return Write(&value, sizeof value);
    }

    // A 32-bit length counting the terminating zero, then the characters. The text
    // in buffer is always terminated; a longer stored text is cut and the rest
    // skipped. The bytes consumed, length field included; 0 on a short read.
    uint32_t ReadString(char* buffer, uint32_t capacity);
    // The bytes written, length field included; 0 on failure.
    uint32_t WriteString(const char* text);

    SYS::FileVersion& GetVersion() { return version_; }

private:
    SYS::FileVersion version_;
};

// A file opened through the current file system.
class SYS_FileStream : public SYS_Stream_ABC
{
public:
    explicit SYS_FileStream(const std::string& path, uint32_t mode = SYS_File::kRead);

    using SYS_Stream_ABC::Read;
    using SYS_Stream_ABC::Write;

    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Seek(int32_t position, int origin) override;
    uint32_t Tell() override;
    uint32_t Write(const void* buffer, uint32_t size) override;

    bool IsOpen() const { return file_ != nullptr; }

private:
    std::unique_ptr<SYS_File> file_;
};

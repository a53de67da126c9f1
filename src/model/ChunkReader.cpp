/*
 * Keeps reads inside the data of the chunk a chunk file has open. BoundToOpenChunk fixes the end,
 * and every later read, skip or count is measured against the bytes left before that end. A read
 * past the end fails without moving the stream. ReadVersionChunk and IsAtLeast work on the file as
 * a whole, opening and closing the version chunk on their own.
 */
#include "model/ChunkReader.h"

#include <cstring>

namespace MDL
{

void ChunkReader::BoundToOpenChunk()
{
    // Call this right after OpenChunk, while the stream is at the start of the chunk's data.
    end_ = file_.GetStream()->Tell() + file_.GetCurrentSize();
}

uint32_t ChunkReader::Remaining()
{
    // Past the end gives 0 rather than an unsigned wrap to a huge value.
    const uint32_t position = file_.GetStream()->Tell();
    return position < end_ ? end_ - position : 0;
}

bool ChunkReader::ReadBytes(void* buffer, uint32_t size)
{
    // The size is checked before the stream is touched; a short read from the stream also gives
    // false.
    return size <= Remaining() && file_.GetStream()->Read(buffer, size) == size;
}

bool ChunkReader::Skip(uint32_t size)
{
    if (size > Remaining())
        return false;
    file_.GetStream()->Seek(int32_t(size), SYS_File::kCurrent);
    return true;
}

bool ChunkReader::ReadCount(int32_t& count, uint32_t bytesEach)
{
    // The product is taken in 64 bits. For example, a count of 0x40000000 with 16 bytes each would
    // wrap to 0 in 32 bits and pass.
    return Read(count) && count >= 0 && uint64_t(count) * bytesEach <= Remaining();
}

bool ChunkReader::ReadStringList(std::vector<std::string>& list)
{
    int32_t count = 0;
    // Each entry holds at least its length.
    if (!Read(count))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        int32_t length = 0;
        std::string text;
        if (!Read(length) || length < 0 || !ReadFixedText(uint32_t(length), text))
            break;
        list.push_back(text);
    }
    return true;
}

bool ChunkReader::ReadFixedText(uint32_t size, std::string& text)
{
    if (size > Remaining())
        return false;
    // The field is read whole, so the stream ends after it whatever the text's length.
    std::string bytes(size, '\0');
    if (!ReadBytes(bytes.data(), size))
        return false;
    // The text stops at the first zero: an 8-byte field "abc" then zeros gives "abc". A field with
    // no zero still stops at its size, because the string keeps a terminator past its bytes.
    text.assign(bytes.c_str(), std::strlen(bytes.c_str()));
    return true;
}

bool ReadVersionChunk(SYS_ChunkFile& file, SYS::FileVersion& version)
{
    SYS_ChunkEntry* entry = nullptr;
    if (!file.OpenChunk(&entry))
        return false;
    SYS_Stream_ABC& stream = *file.GetStream();
    // The version's text is read by the stream, which knows nothing of the chunk's end.
    const uint64_t end = uint64_t(stream.Tell()) + file.GetCurrentSize();
    const bool read = entry->header.id == SYS_ChunkFile::MakeId("VER.") && SYS::FileVersion::Read(stream, version) &&
                      stream.Tell() <= end;
    // The chunk is closed even when the version was not read, so the file is left between chunks
    // either way.
    return file.CloseChunk() && read;
}

bool IsAtLeast(const SYS::FileVersion& version, uint16_t major, uint16_t minor)
{
    // For example, 2.3 against 2.1 is true and 1.9 against 2.0 is false.
    return version.major > major || (version.major == major && version.minor >= minor);
}

} // namespace MDL

/*
 * Lets libvorbisfile read through a SYS_File. The close callback is null, so clearing the decoder
 * leaves the file to its owner.
 */
#include "sound/VorbisCallbacks.h"

#include "core/SYS/File.h"

#include <climits>
#include <cstdint>

namespace SND
{
namespace
{
size_t ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    // Zero-sized items and requests over UINT32_MAX bytes read nothing. Only whole items count: 3
    // items of 4 bytes with 10 bytes read returns 2.
    if (size == 0 || count > UINT32_MAX / size)
        return 0;
    return static_cast<SYS_File*>(source)->Read(buffer, static_cast<uint32_t>(size * count)) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    // Offsets outside 32 bits report a failed seek.
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    // SEEK_SET, SEEK_CUR and SEEK_END are the file layer's origins 0, 1 and 2.
    static_cast<SYS_File*>(source)->Seek(static_cast<int32_t>(offset), whence);
    return 0;
}

long TellCallback(void* source)
{
    return static_cast<long>(static_cast<SYS_File*>(source)->Tell());
}
} // namespace

ov_callbacks GetFileCallbacks()
{
    return {ReadCallback, SeekCallback, nullptr, TellCallback};
}
} // namespace SND

#pragma once

#include "ByteFile.h"

#include <cstdlib>
#include <memory>
#include <vector>

// Opens a decoding stream over the fuzzer's bytes, then seeks to the middle,
// past the end, before the start and to 0, reading to the end after each:
// reads are whole frames, a read of nothing leaves the stream at its end, and
// an empty stream reads nothing.
template <class Stream> void ExerciseStream(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> buffer(0x20000);
    Stream stream;
    stream.Open(std::make_unique<ByteFile>(data, size));
    const float length = stream.GetLength();
    const unsigned channels = unsigned(stream.GetNumChannels());
    if (channels == 0 || !(length >= 0.0f))
        std::abort();
    for (const float seconds : {length * 0.5f, length + 1.0f, -1.0f, 0.0f})
    {
        stream.Seek(seconds);
        for (int reads = 0; !stream.IsAtEnd(); ++reads)
        {
            const uint32_t read = stream.Read(buffer.data(), uint32_t(buffer.size()));
            if (read % channels != 0 || (read == 0 && !stream.IsAtEnd()) || (read != 0 && stream.IsEmpty()))
                std::abort();
            // Short inputs decode to little; this bounds a lying length.
            if (reads > 4096)
                break;
        }
    }
    stream.Close(nullptr);
}

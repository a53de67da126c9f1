#pragma once

#include "model/ChunkReader.h"

#include <functional>
#include <string>

namespace MDL
{

// One pass over the top-level chunks of a body file (".mdb"), which begins with its version.
class BodyFilePass
{
public:
    explicit BodyFilePass(const std::string& path) : path_(path) {}

    // Calls readChunk with each chunk's identifier, with the data reader bound to that chunk.
    // False without report when the file cannot be opened or does not begin with its version;
    // false as soon as readChunk is; false with a report when the last chunk is cut short.
    bool ReadChunks(const std::function<bool(uint32_t id)>& readChunk);
    // False, with a report naming the body file.
    bool Refuse(const char* reason) const;

protected:
    const std::string& path_;
    SYS_ChunkFile file_;
    ChunkReader data_{file_};
    SYS::FileVersion version_;
};

} // namespace MDL

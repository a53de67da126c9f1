#include "model/BodyFilePass.h"

#include "core/SYS/Report.h"

namespace MDL
{

bool BodyFilePass::ReadChunks(const std::function<bool(uint32_t id)>& readChunk)
{
    if (!file_.Open(path_) || !ReadVersionChunk(file_, version_))
        return false;
    SYS_ChunkEntry* entry = nullptr;
    while (file_.OpenChunk(&entry))
    {
        data_.BoundToOpenChunk();
        if (!readChunk(entry->header.id))
            return false;
        file_.CloseChunk();
    }
    // Chunks end only at the end of the file: anything else is a chunk cut short.
    SYS_Stream_ABC& stream = *file_.GetStream();
    const uint32_t position = stream.Tell();
    return position >= stream.Seek(0, SYS_File::kEnd) || Refuse("a chunk is cut short");
}

bool BodyFilePass::Refuse(const char* reason) const
{
    return SYS::Fail(SYS::Error, 0, "Body %s - %s", path_.c_str(), reason);
}

} // namespace MDL

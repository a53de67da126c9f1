/*
 * Reads a body file's effect table and hot-point names into BodyEffects and answers lookups by
 * index, with an empty name for any index out of range.
 */
#include "model/BodyEffects.h"

#include "model/ChunkReader.h"

namespace MDL
{
namespace
{
// A record is this name field plus a 4-byte value, hence the 264 bytes per record given to
// ReadCount.
constexpr uint32_t kEffectNameBytes = 260;
} // namespace

void BodyEffects::Read(const std::string& file)
{
    SYS_ChunkFile chunks;
    // The first chunk is opened and closed unread; the loop reads the chunks after it and stops
    // when one cannot be closed.
    if (!chunks.Open(file) || !chunks.OpenChunk() || !chunks.CloseChunk())
        return;
    ChunkReader data(chunks);
    SYS_ChunkEntry* entry = nullptr;
    while (chunks.OpenChunk(&entry))
    {
        data.BoundToOpenChunk();
        if (entry->header.id == SYS_ChunkFile::MakeId("HOTN"))
            data.ReadStringList(HotPointNames);
        else if (entry->header.id == SYS_ChunkFile::MakeId("MBFX"))
            ReadEffects(data);
        if (!chunks.CloseChunk())
            return;
    }
}

bool BodyEffects::ReadEffects(ChunkReader& data)
{
    int32_t count = 0;
    if (!data.ReadCount(count, kEffectNameBytes + 4))
        return false;
    std::vector<std::pair<std::string, int32_t>> effects(count);
    for (auto& [name, value] : effects)
        if (!data.ReadFixedText(kEffectNameBytes, name) || !data.Read(value))
            return false;
    Effects = std::move(effects);
    return true;
}

std::string BodyEffects::GetEffectName(int index) const
{
    // The sign test comes before the cast to size_t.
    return index >= 0 && size_t(index) < Effects.size() ? Effects[index].first : std::string();
}

std::string BodyEffects::GetHotPointName(int index) const
{
    return index >= 0 && size_t(index) < HotPointNames.size() ? HotPointNames[index] : std::string();
}

} // namespace MDL

/*
 * Reads texture offset animations from a body file's chunks into clips listed by name. A chunk
 * pass hands each TAN2 or TXAN chunk to ReadChunk, which reads the record count and then each
 * record through ReadRecord. A record becomes a clip of UV offset keys, and the clip is kept only
 * for named chunks. Clips are held as raw pointers that the destructor frees, and GetClips may
 * lengthen them as it hands them out.
 */
#include "model/TextureAnimsInfo.h"

#include "model/BodyFilePass.h"
#include "model/ShaderConstantsModifier.h"

#include <memory>

namespace MDL
{
namespace
{
// A record's fixed part is the sub-geometry index, offset count, key count and flags: 4 + 4 + 2 +
// 2 bytes.
constexpr uint32_t kRecordHeaderBytes = 12;
constexpr uint32_t kOffsetBytes = 8;
// A key is a 4-byte time and a 4-byte offset index, followed by 12 skipped bytes, 20 bytes in all.
constexpr uint32_t kKeyBytes = 20;
constexpr uint32_t kKeyUnusedBytes = 12;
constexpr uint32_t kNameBytes = 30;
constexpr uint16_t kLoopFlag = 1;
constexpr uint16_t kLinearFlag = 2;
// A clip this much shorter than its animation already lasts it.
constexpr float kDurationTolerance = 0.001f;

struct Offset
{
    float u = 0.0f;
    float v = 0.0f;
};
// The texture animation chunks of a body file.
class TextureAnimsPass : public BodyFilePass
{
public:
    using BodyFilePass::BodyFilePass;

    bool Read(TextureAnimsInfo& info)
    {
        return ReadChunks(
            [&](uint32_t id)
            {
                const bool named = id == SYS_ChunkFile::MakeId("TAN2");
                if (!named && id != SYS_ChunkFile::MakeId("TXAN"))
                    return true;
                // Chunks with any other id are passed over. A chunk whose records cannot be read
                // goes to Refuse with a message.
                return info.ReadChunk(data_, named) || Refuse("texture animations cannot be read");
            });
    }
};
} // namespace

TextureAnimsInfo::~TextureAnimsInfo()
{
    for (auto& [name, clips] : Clips)
        for (UVShiftClip* clip : clips)
            delete clip;
}

void TextureAnimsInfo::Read(const std::string& file)
{
    // The body's clips join only once the whole body has been read.
    TextureAnimsInfo body;
    // The body is read into a local info first, so a body that fails partway adds none of its
    // clips, and its destructor frees whatever it had read.
    if (!TextureAnimsPass(file).Read(body))
        return;
    for (auto& [name, clips] : body.Clips)
        Clips[name].insert(Clips[name].end(), clips.begin(), clips.end());
    // Clearing the local map hands the copied pointers over, so the local destructor does not free
    // them.
    body.Clips.clear();
}

bool TextureAnimsInfo::ReadChunk(ChunkReader& data, bool named)
{
    int32_t count = 0;
    if (!data.ReadCount(count, kRecordHeaderBytes))
        return false;
    for (int32_t record = 0; record < count; ++record)
        if (!ReadRecord(data, named))
            return false;
    return true;
}

bool TextureAnimsInfo::ReadRecord(ChunkReader& data, bool named)
{
    int32_t subGeometry = 0, offsetCount = 0;
    uint16_t keyCount = 0, flags = 0;
    // The space check sums offsets, keys and name in 64 bits. For example, 3 offsets and 2 keys in
    // a named chunk need 24 + 40 + 30 = 94 bytes.
    if (!data.Read(subGeometry) || !data.ReadCount(offsetCount, kOffsetBytes) || !data.Read(keyCount) ||
        !data.Read(flags) ||
        uint64_t(offsetCount) * kOffsetBytes + uint64_t(keyCount) * kKeyBytes + (named ? kNameBytes : 0) >
            data.Remaining())
        return false;
    std::vector<Offset> offsets(offsetCount);
    for (Offset& offset : offsets)
        data.Read(offset);

    // A single key that does not move the texture animates nothing.
    std::unique_ptr<UVShiftClip> clip;
    const bool still = keyCount == 1 && !offsets.empty() && offsets[0].u == 0.0f && offsets[0].v == 0.0f;
    if (keyCount > 0 && !still)
    {
        clip = std::make_unique<UVShiftClip>();
        clip->AssociatedMesh = SYS::Symbol("SG" + std::to_string(subGeometry));
        clip->Loop = (flags & kLoopFlag) != 0;
        clip->Track.Keys.reserve(keyCount + 2);
        // Flag bit 2 selects interpolation type 1; without it the type is 0.
        clip->Track.InterpolationType = (flags & kLinearFlag) != 0 ? 1 : 0;
    }
    int32_t latest = -1;
    // Every key is read even when there is no clip, so the reader moves past the record, and an
    // out-of-range offset index still rejects it.
    for (uint16_t record = 0; record < keyCount; ++record)
    {
        int32_t time = 0, offsetIndex = 0;
        data.Read(time);
        data.Read(offsetIndex);
        data.Skip(kKeyUnusedBytes);
        if (offsetIndex < 0 || offsetIndex >= offsetCount)
            return false;
        if (!clip)
            continue;
        if (record == 0 && time != 0)
        {
            // The texture rests until the first key.
            clip->AddKey(0.0f, 0.0f, 0.0f);
            latest = 0;
        }
        // Keys must follow each other in time; the others are dropped.
        if (time > latest)
        {
            // Times are in milliseconds, so a key at 1500 lands at 1.5 seconds.
            clip->AddKey(offsets[offsetIndex].u, offsets[offsetIndex].v, time * 0.001f);
            latest = time;
        }
    }
    std::string name;
    if (named && !data.ReadFixedText(kNameBytes, name))
        return false;
    // For unnamed TXAN records the unique pointer frees the clip here, at the end of the call.
    if (named && clip)
        Clips[SYS::Symbol(name)].push_back(clip.release());
    return true;
}

std::vector<UVShiftClip*> TextureAnimsInfo::GetClips(SYS::Symbol name, float duration)
{
    const auto found = Clips.find(name);
    if (found == Clips.end())
        return {};
    // For example, a clip lasting 1.0 that is asked for a duration of 2.0 gets a key at 2.0
    // holding its first offset. A clip lasting 1.9995 gets nothing, being within the tolerance.
    for (UVShiftClip* clip : found->second)
        if (!clip->Track.Keys.empty() && clip->Track.Duration < duration - kDurationTolerance)
        {
            const SPM::V2d& first = clip->Track.Keys.front().Value;
            clip->AddKey(first.x, first.y, duration);
        }
    return found->second;
}

} // namespace MDL

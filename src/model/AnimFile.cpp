/*
 * Reads an animation file through a chunk file. Open reads the version from the first chunk,
 * OpenData moves to the next chunk and bounds the reader to it, and the Read methods then parse
 * the header, the displacement keys and the track blocks in file order. The version that Open
 * reads decides whether a track count is present and whether each track carries an interpolation
 * type, so Open must run before any read.
 */
#include "model/AnimFile.h"

#include <algorithm>

namespace MDL
{

namespace
{
constexpr uint32_t kDisplacementKeyBytes = 36;
constexpr uint32_t kTrackKeyBytes = 32;
} // namespace

bool AnimFile::Open(const std::string& path)
{
    if (!file_.Open(path) || !file_.OpenChunk())
        return false;
    // The chunk's end offset: the stream position just after opening the chunk, plus the chunk's
    // current size.
    const uint32_t end = file_.GetStream()->Tell() + file_.GetCurrentSize();
    // The version's text must lie inside its chunk too.
    if (!SYS::FileVersion::Read(*file_.GetStream(), version_) || file_.GetStream()->Tell() > end)
        return false;
    // Versions 3.12 and later are refused even though they opened.
    return !IsAtLeast(3, 12);
}

bool AnimFile::OpenData()
{
    if (!file_.CloseChunk() || !file_.OpenChunk())
        return false;
    data_.BoundToOpenChunk();
    return true;
}

bool AnimFile::ReadHeader(Header& header)
{
    // Four bytes between the switch time and the flags are skipped. The eight effect indices, then
    // the eight hook indices, then the eight delays are stored as three separate arrays, not slot
    // by slot.
    if (!data_.Read(header.TimeToSwitch) || !data_.Skip(4) || !data_.Read(header.Flags))
        return false;
    for (TriggerSlot& slot : header.Triggers)
        if (!data_.Read(slot.EffectIndex))
            return false;
    for (TriggerSlot& slot : header.Triggers)
        if (!data_.Read(slot.HookIndex))
            return false;
    for (TriggerSlot& slot : header.Triggers)
        if (!data_.Read(slot.DelayMs))
            return false;
    return data_.Skip(2);
}

bool AnimFile::ReadDisplacementKeys(std::vector<DisplacementKey>& keys)
{
    int32_t count = 0;
    // The count is checked at 36 bytes per key before resize allocates, so a corrupt count fails
    // here.
    if (!data_.ReadCount(count, kDisplacementKeyBytes))
        return false;
    keys.resize(count);
    for (DisplacementKey& key : keys)
    {
        float e[8];
        // Each key takes 36 bytes: seven floats of position and rotation, the time, and four bytes
        // that are skipped.
        if (!data_.ReadBytes(e, sizeof e) || !data_.Skip(4))
            return false;
        key.Position = {e[0], e[1], e[2]};
        key.Rotation = {e[3], e[4], e[5], e[6]};
        key.Time = e[7];
    }
    return true;
}

bool AnimFile::ReadTrackBlock(std::vector<BoneTrack>& tracks)
{
    int32_t displacementCount = 0;
    // The skip length uses the count that ReadCount has just accepted.
    if (!data_.ReadCount(displacementCount, kDisplacementKeyBytes) ||
        !data_.Skip(uint32_t(displacementCount) * kDisplacementKeyBytes))
        return false;
    if (HasTrackCount())
    {
        int32_t trackCount = 0;
        // Each track holds at least its key count.
        if (!data_.ReadCount(trackCount, 4))
            return false;
        // Without a track count (files up to 3.7) the caller's vector keeps its size, so it must
        // already hold one entry per track in the file.
        tracks.resize(trackCount);
    }
    const bool hasInterpolation = IsAtLeast(3, 10);
    for (BoneTrack& boneTrack : tracks)
    {
        SPM::TrackLinear<AnimKey>& track = boneTrack.second;
        int32_t keyCount = 0;
        // From 3.10 on, each track stores four bytes of interpolation type after its key count.
        if (!data_.ReadCount(keyCount, kTrackKeyBytes) || (hasInterpolation && !data_.ReadBytes(&track.InterpolationType, 4)))
            return false;
        track.Keys.resize(keyCount);
        track.Duration = 0.0f;
        for (auto& key : track.Keys)
        {
            float e[8];
            if (!data_.ReadBytes(e, sizeof e))
                return false;
            key.Value.Position = {e[0], e[1], e[2]};
            key.Value.Rotation = {e[3], e[4], e[5], e[6]};
            key.Time = e[7];
            // Duration is the latest key time, starting from 0, so keys out of order still give
            // the maximum.
            track.Duration = std::max(track.Duration, key.Time);
        }
        track.UpdateKeys();
    }
    return true;
}

} // namespace MDL

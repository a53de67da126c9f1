#include "model/AnimFile.h"

#include <algorithm>

namespace MDL
{

namespace
{
constexpr uint32_t kTriggerSlotBytes = 34;
constexpr uint32_t kDisplacementKeyBytes = 36;
constexpr uint32_t kTrackKeyBytes = 32;
} // namespace

bool AnimFile::Open(const std::string& path)
{
    if (!file_.Open(path) || !file_.OpenChunk())
        return false;
    const uint32_t end = file_.GetStream()->Tell() + file_.GetCurrentSize();
    // The version's text must lie inside its chunk too.
    if (!SYS::FileVersion::Read(*file_.GetStream(), version_) || file_.GetStream()->Tell() > end)
        return false;
    return !IsAtLeast(3, 12);
}

bool AnimFile::OpenData()
{
    if (!file_.CloseChunk() || !file_.OpenChunk())
        return false;
    end_ = file_.GetStream()->Tell() + file_.GetCurrentSize();
    return true;
}

uint32_t AnimFile::Remaining()
{
    const uint32_t position = file_.GetStream()->Tell();
    return position < end_ ? end_ - position : 0;
}

bool AnimFile::ReadBytes(void* buffer, uint32_t size)
{
    return size <= Remaining() && file_.GetStream()->Read(buffer, size) == size;
}

bool AnimFile::Skip(uint32_t size)
{
    if (size > Remaining())
        return false;
    file_.GetStream()->Seek(int32_t(size), SYS_File::kCurrent);
    return true;
}

bool AnimFile::ReadCount(int32_t& count, uint32_t bytesEach)
{
    return ReadBytes(&count, sizeof count) && count >= 0 && uint64_t(count) * bytesEach <= Remaining();
}

bool AnimFile::ReadHeader(Header& header)
{
    return ReadBytes(&header.TimeToSwitch, 4) && Skip(4) && ReadBytes(&header.Flags, 4) && Skip(kTriggerSlotBytes);
}

bool AnimFile::ReadDisplacementKeys(std::vector<DisplacementKey>& keys)
{
    int32_t count = 0;
    if (!ReadCount(count, kDisplacementKeyBytes))
        return false;
    keys.resize(count);
    for (DisplacementKey& key : keys)
    {
        float e[8];
        if (!ReadBytes(e, sizeof e) || !Skip(4))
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
    if (!ReadCount(displacementCount, kDisplacementKeyBytes) ||
        !Skip(uint32_t(displacementCount) * kDisplacementKeyBytes))
        return false;
    if (HasTrackCount())
    {
        int32_t trackCount = 0;
        // Each track holds at least its key count.
        if (!ReadCount(trackCount, 4))
            return false;
        tracks.resize(trackCount);
    }
    const bool hasInterpolation = IsAtLeast(3, 10);
    for (BoneTrack& boneTrack : tracks)
    {
        SPM::TrackLinear<AnimKey>& track = boneTrack.second;
        int32_t keyCount = 0;
        if (!ReadCount(keyCount, kTrackKeyBytes) || (hasInterpolation && !ReadBytes(&track.InterpolationType, 4)))
            return false;
        track.Keys.resize(keyCount);
        track.Duration = 0.0f;
        for (auto& key : track.Keys)
        {
            float e[8];
            if (!ReadBytes(e, sizeof e))
                return false;
            key.Value.Position = {e[0], e[1], e[2]};
            key.Value.Rotation = {e[3], e[4], e[5], e[6]};
            key.Time = e[7];
            track.Duration = std::max(track.Duration, key.Time);
        }
        track.UpdateKeys();
    }
    return true;
}

} // namespace MDL

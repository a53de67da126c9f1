/*
 * Loads posture animation definitions from animation files and samples them into a skeleton's
 * posture. PostureClipDef reads two track blocks and keeps the first. It derives loop, sync,
 * switch time and duration from the header and the tracks. PostureClip's queries give false or
 * zero without a definition. ComputePosture evaluates each track into the key of the bone that the
 * track's name finds, and those names come from SetTrackNames.
 */
#include "model/PostureClip.h"

#include "core/SYS/Report.h"
#include "model/Skeleton.h"

#include <algorithm>

namespace MDL
{

PostureClipDef* PostureClipDef::Load(const std::string& path)
{
    auto* definition = new PostureClipDef;
    if (definition->LoadAnimFile(path))
        return definition;
    SYS::Report(SYS::Error, 0, "Cannot load anim file %s", path.c_str());
    return nullptr;
}

bool PostureClipDef::LoadAnimFile(const std::string& path)
{
    AnimFile file;
    if (!file.Open(path))
        return false;
    if (!file.OpenData())
        return SYS::Fail(SYS::Error, 0, "Missing anim file %s", path.c_str());
    AnimFile::Header header;
    std::vector<BoneTrack> dropped;
    // The second block is read and thrown away; a failure there still fails the whole load.
    if (!file.ReadHeader(header) || !file.ReadTrackBlock(Tracks) || !file.ReadTrackBlock(dropped))
        return false;
    TimeToSwitch = uint32_t(header.TimeToSwitch);
    CanSync = (header.Flags & 1) != 0;
    // Files before 3.11 knew no other kind.
    IsLoop = (header.Flags & 4) != 0 || !file.IsAtLeast(3, 11);
    Duration = 0.0f;
    for (const BoneTrack& track : Tracks)
        Duration = std::max(Duration, track.second.Duration);
    if (!file.IsAtLeast(3, 9))
        SYS::Report(SYS::Warning, 0, "animation %s must be reexported", path.c_str());
    return true;
}

void PostureClipDef::SetTrackNames(const Skeleton& skeleton)
{
    for (int i = 0; i < int(Tracks.size()); ++i)
        Tracks[i].first = skeleton.GetBoneName(i);
}

bool PostureClip::IsPostureClip() const
{
    return Definition && !Definition->Tracks.empty();
}

float PostureClip::GetDuration() const
{
    return Definition ? Definition->Duration : 0.0f;
}

bool PostureClip::CanSync() const
{
    return Definition && Definition->CanSync;
}

bool PostureClip::IsLoop() const
{
    return Definition && Definition->IsLoop;
}

uint32_t PostureClip::GetTimeToSwitch() const
{
    return Definition ? Definition->TimeToSwitch : 0;
}

void PostureClip::ComputePosture()
{
    if (!Definition)
        return;
    // The tracks write parent-relative keys, so the posture is marked as not in model space.
    Posture.ModelSpace = false;
    // count is bounded by the posture's key count, even though each key is written at the index of
    // the bone found, not at i.
    const std::size_t count = std::min(Definition->Tracks.size(), Posture.Keys.size());
    const float time = ClipTime(CurrentTime, Definition->Duration, Definition->IsLoop);
    if (!Posture.Skeleton)
        return;
    for (std::size_t i = 0; i < count; ++i)
    {
        const BoneTrack& track = Definition->Tracks[i];
        const int bone = Posture.Skeleton->FindBone(track.first);
        // The bone index is checked against the keys, and tracks without keys are skipped.
        if (bone >= 0 && std::size_t(bone) < Posture.Keys.size() && !track.second.Keys.empty())
            Hint = track.second.Evaluate(Posture.Keys[bone], time, Hint);
    }
}

void PostureClip::VisitReferences(const Visitor& pre, const Visitor& post)
{
    if (Definition)
        Definition->Visit(pre, post);
}

} // namespace MDL

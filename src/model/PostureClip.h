#pragma once

#include "model/AbstractClip.h"
#include "model/AnimFile.h"

#include <string>

namespace MDL
{

// The key tracks of a posture animation, shared by every clip made from it.
class PostureClipDef : public ArchiveItem
{
public:
    // A new definition read from an animation file; null, with a report, when it cannot be read.
    static PostureClipDef* Load(const std::string& path);

    // Reads an animation file into this definition; false when it cannot be read.
    bool LoadAnimFile(const std::string& path);
    // Files store no bone names: track i is named after the skeleton's bone i.
    void SetTrackNames(const Skeleton& skeleton);

    std::vector<BoneTrack> Tracks;
    uint32_t TimeToSwitch = 0;
    float Duration = 0.0f;
    bool IsLoop = false;
    bool CanSync = false;
};

// Samples its definition's tracks into the posture of the bones they name.
class PostureClip : public AbstractPostureClip
{
public:
    explicit PostureClip(PostureClipDef* definition = nullptr) : Definition(definition) {}

    AbstractClip* Clone() const override { return new PostureClip(*this); }
    // Only with at least one track.
    bool IsPostureClip() const override;
    float GetDuration() const override;
    bool CanSync() const override;
    bool IsLoop() const override;
    uint32_t GetTimeToSwitch() const override;
    void ComputePosture() override;

    PostureClipDef* Definition;
    // Where the key search starts, shared by the tracks.
    int Hint = -1;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

} // namespace MDL

#pragma once

#include "model/AbstractClip.h"

#include <map>
#include <utility>
#include <vector>

namespace MDL
{

// Posture clips that combine the postures of the clips they own. Binding a skeleton binds the
// children too; the output is always relative to the parent bones.

// The weight-normalised average of any number of clips.
class BlendingClip : public AbstractPostureClip
{
public:
    using Child = std::pair<AbstractClip*, float>;

    BlendingClip() = default;
    BlendingClip(const BlendingClip& other);
    BlendingClip& operator=(const BlendingClip&) = delete;
    ~BlendingClip() override;

    AbstractClip* Clone() const override { return new BlendingClip(*this); }
    void BindSkeleton(Skeleton* skeleton) override;
    float GetDuration() const override { return Duration; }
    uint32_t GetTimeToSwitch() const override { return uint32_t(TimeToSwitch); }
    bool CanSync() const override;
    bool IsLoop() const override;
    // Each child runs on the longest child's cycle, wrapped or clamped by its own loop flag.
    void SetTime(float time) override;
    void ComputePosture() override;

    // The longest duration and time to switch among the children.
    void UpdateTimes();

    // Owned.
    std::vector<Child> Children;
    float Duration = 0.0f;
    int32_t TimeToSwitch = 0;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

// The common part of the clips that blend two clips they own.
class TwoClipBlendingClip : public AbstractPostureClip
{
public:
    TwoClipBlendingClip(AbstractClip* first, AbstractClip* second) : First(first), Second(second) {}
    // Clones both clips.
    TwoClipBlendingClip(const TwoClipBlendingClip& other);
    TwoClipBlendingClip& operator=(const TwoClipBlendingClip&) = delete;
    ~TwoClipBlendingClip() override;

    void BindSkeleton(Skeleton* skeleton) override;
    bool CanSync() const override;
    bool IsLoop() const override;

    // Owned.
    AbstractClip* First;
    AbstractClip* Second;

protected:
    void EvaluateBoth();
    void SetTimes(float first, float second);
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

// Two clips stretched to one weighted cycle, so that they stay in phase, blended by their weights.
class PairBlendingClip : public TwoClipBlendingClip
{
public:
    PairBlendingClip(AbstractClip* first, AbstractClip* second);

    AbstractClip* Clone() const override { return new PairBlendingClip(*this); }
    float GetDuration() const override { return Duration; }
    // The weighted time to switch; the larger of the two while both weights are 0.
    uint32_t GetTimeToSwitch() const override;
    void SetTime(float time) override;
    void ComputePosture() override;

    void SetFirstWeight(float weight);
    void SetSecondWeight(float weight);
    float GetFirstWeight() const { return firstWeight_; }
    float GetSecondWeight() const { return secondWeight_; }
    float GetBlendFactor() const { return blendFactor_; }

    float Duration = 0.0f;

private:
    // Duration and blend factor from the weights; kept while both weights are 0.
    void Recompute();

    float firstWeight_ = 1.0f;
    float secondWeight_ = 0.0f;
    float blendFactor_ = 0.0f;
};

// Two clips blended bone by bone: each bone's weight is the share of the second clip.
class PerBoneBlendingClip : public TwoClipBlendingClip
{
public:
    PerBoneBlendingClip(AbstractClip* first, AbstractClip* second, const std::map<SYS::Symbol, float>& boneWeights);

    AbstractClip* Clone() const override { return new PerBoneBlendingClip(*this); }
    // Bone weights from the map; the root bone keeps 0.
    void BindSkeleton(Skeleton* skeleton) override;
    float GetDuration() const override { return Duration; }
    uint32_t GetTimeToSwitch() const override;
    void SetTime(float time) override;
    void ComputePosture() override;

    // With stretch, the shorter clip slows to the longer one's cycle.
    void SetStretch(bool stretch);

    float FirstTimeScale = 1.0f;
    float SecondTimeScale = 1.0f;
    bool Stretch = true;
    float Duration = 0.0f;
    std::vector<float> BoneWeights;
    std::map<SYS::Symbol, float> BoneWeightMap;
};

// Layers of clips, each with a weight and per-bone weights, averaged bone by bone.
class WeightedBoneBlendingClip : public AbstractPostureClip
{
public:
    struct Layer
    {
        bool Loop = false;
        // Owned.
        AbstractClip* Clip = nullptr;
        float Offset = 0.0f;
        float Weight = 1.0f;
        float DefaultBoneWeight = 0.0f;
        std::vector<float> BoneWeights;
        std::map<SYS::Symbol, float> BoneWeightMap;
    };

    WeightedBoneBlendingClip() = default;
    WeightedBoneBlendingClip(const WeightedBoneBlendingClip& other);
    WeightedBoneBlendingClip& operator=(const WeightedBoneBlendingClip&) = delete;
    ~WeightedBoneBlendingClip() override;

    AbstractClip* Clone() const override { return new WeightedBoneBlendingClip(*this); }
    // Each layer's bone weights: its default, then the map's (the root bone keeps the default).
    void BindSkeleton(Skeleton* skeleton) override;
    float GetDuration() const override { return Duration; }
    uint32_t GetTimeToSwitch() const override { return uint32_t(TimeToSwitch); }
    bool CanSync() const override;
    // A layer's own loop flag counts, not its clip's.
    bool IsLoop() const override;
    // Each layer runs from its offset; before it, at 0.
    void SetTime(float time) override;
    void ComputePosture() override;

    // The longest layer (its clip's duration plus its offset).
    void UpdateDuration();
    // Layer i takes weight i, for the weights given.
    void SetLayerWeights(const std::vector<float>& weights);

    std::vector<Layer> Layers;
    float Duration = 0.0f;
    // These clips always cut in.
    int32_t TimeToSwitch = 0;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

} // namespace MDL

/*
 * Clips that combine other clips into one posture: a weighted set of children, a pair blended by
 * one factor, a pair blended per bone, and weighted layers with per-bone weights and time offsets.
 * Each clip owns its children, cloning them when copied and deleting them when destroyed. Binding
 * a skeleton binds every child and, in the per-bone kinds, rebuilds the weight tables, so it must
 * come before evaluation. SetTime maps the parent's time onto each child, and ComputePosture
 * evaluates the children before mixing their postures into Posture. The helpers in the unnamed
 * namespace let each step skip a null child.
 */
#include "model/BlendingClips.h"

#include "model/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace MDL
{

namespace
{
AbstractClip* CloneOf(const AbstractClip* clip)
{
    // Null stays null, so a copy keeps empty slots in place.
    return clip ? clip->Clone() : nullptr;
}

void VisitClip(AbstractClip* clip, const ArchiveItem::Visitor& pre, const ArchiveItem::Visitor& post)
{
    if (clip)
        clip->Visit(pre, post);
}

// The clip at a time of its own.
void SetClipTime(AbstractClip* clip, float time)
{
    if (!clip)
        return;
    // CurrentTime is written before SetTime, the order AbstractClip expects, so the child's next
    // Evaluate sees the changed time.
    clip->CurrentTime = time;
    clip->SetTime(time);
}

void EvaluateClip(AbstractClip* clip)
{
    if (clip)
        clip->Evaluate();
}

const PlainPosture& PostureOf(AbstractClip* clip)
{
    // A null clip, or a clip without a posture, reads as one shared empty posture.
    static const PlainPosture none;
    const PlainPosture* posture = clip ? clip->GetPosture() : nullptr;
    return posture ? *posture : none;
}

float DurationOf(const AbstractClip* clip)
{
    return clip ? clip->GetDuration() : 0.0f;
}

uint32_t TimeToSwitchOf(const AbstractClip* clip)
{
    return clip ? clip->GetTimeToSwitch() : 0;
}

bool CanSync(const AbstractClip* clip)
{
    return clip && clip->CanSync();
}

bool IsLoop(const AbstractClip* clip)
{
    return clip && clip->IsLoop();
}

// One weight per bone: the default, then the map's for the bones the skeleton names, except the
// root bone.
std::vector<float> BoneWeightsFor(const Skeleton* skeleton, std::size_t boneCount, float defaultWeight,
                                  const std::map<SYS::Symbol, float>& weights)
{
    std::vector<float> result(boneCount, defaultWeight);
    if (!skeleton)
        return result;
    for (const auto& [name, weight] : weights)
    {
        const int index = skeleton->FindBone(name);
        // Index 0, the root bone, keeps the default, as does any index that is negative or not
        // below boneCount.
        if (index > 0 && std::size_t(index) < boneCount)
            result[index] = weight;
    }
    return result;
}

void ResetToZero(PlainPosture& posture)
{
    // Every key becomes all zeros, as the blends below require, and the posture is marked as not
    // in model space.
    std::fill(posture.Keys.begin(), posture.Keys.end(), AnimKey::GetZero());
    posture.ModelSpace = false;
}
} // namespace

// BlendingClip

BlendingClip::BlendingClip(const BlendingClip& other)
    : AbstractPostureClip(other), Duration(other.Duration), TimeToSwitch(other.TimeToSwitch)
{
    // Each child is cloned, so the copy has its own children.
    for (const Child& child : other.Children)
        Children.emplace_back(CloneOf(child.first), child.second);
}

BlendingClip::~BlendingClip()
{
    for (Child& child : Children)
        delete child.first;
}

void BlendingClip::BindSkeleton(Skeleton* skeleton)
{
    // The parent's posture is sized first, then each child binds the same skeleton.
    AbstractPostureClip::BindSkeleton(skeleton);
    for (Child& child : Children)
        if (child.first)
            child.first->BindSkeleton(skeleton);
}

bool BlendingClip::CanSync() const
{
    return std::any_of(Children.begin(), Children.end(), [](const Child& child) { return MDL::CanSync(child.first); });
}

bool BlendingClip::IsLoop() const
{
    return std::any_of(Children.begin(), Children.end(), [](const Child& child) { return MDL::IsLoop(child.first); });
}

void BlendingClip::UpdateTimes()
{
    // Duration and switch time are the largest among the children; a null child counts as 0, and
    // with no children both stay 0.
    Duration = 0.0f;
    TimeToSwitch = 0;
    for (const Child& child : Children)
    {
        Duration = std::max(Duration, DurationOf(child.first));
        TimeToSwitch = std::max(TimeToSwitch, int32_t(TimeToSwitchOf(child.first)));
    }
}

void BlendingClip::SetTime(float time)
{
    // Each child is wrapped or clamped against the longest duration, not its own, depending on
    // whether that child loops.
    for (Child& child : Children)
        SetClipTime(child.first, ClipTime(time, Duration, MDL::IsLoop(child.first)));
}

void BlendingClip::ComputePosture()
{
    for (Child& child : Children)
        EvaluateClip(child.first);
    ResetToZero(Posture);
    float sum = 0.0f;
    // The factor passed for each child is its weight over the sum of weights so far: weights of 1,
    // 1 and 2 give 1, 0.5 and 0.5. While the sum is not positive, the factor is 0.
    for (Child& child : Children)
    {
        sum += child.second;
        Posture.BlendTowards(PostureOf(child.first), sum > 0.0f ? child.second / sum : 0.0f);
    }
}

void BlendingClip::VisitReferences(const Visitor& pre, const Visitor& post)
{
    for (Child& child : Children)
        VisitClip(child.first, pre, post);
}

// TwoClipBlendingClip

TwoClipBlendingClip::TwoClipBlendingClip(const TwoClipBlendingClip& other)
    : AbstractPostureClip(other), First(CloneOf(other.First)), Second(CloneOf(other.Second))
{
}

TwoClipBlendingClip::~TwoClipBlendingClip()
{
    delete First;
    delete Second;
}

void TwoClipBlendingClip::BindSkeleton(Skeleton* skeleton)
{
    AbstractPostureClip::BindSkeleton(skeleton);
    for (AbstractClip* clip : {First, Second})
        if (clip)
            clip->BindSkeleton(skeleton);
}

bool TwoClipBlendingClip::CanSync() const
{
    return MDL::CanSync(First) || MDL::CanSync(Second);
}

bool TwoClipBlendingClip::IsLoop() const
{
    return MDL::IsLoop(First) || MDL::IsLoop(Second);
}

void TwoClipBlendingClip::EvaluateBoth()
{
    EvaluateClip(First);
    EvaluateClip(Second);
    Posture.ModelSpace = false;
}

void TwoClipBlendingClip::SetTimes(float first, float second)
{
    SetClipTime(First, first);
    SetClipTime(Second, second);
}

void TwoClipBlendingClip::VisitReferences(const Visitor& pre, const Visitor& post)
{
    VisitClip(First, pre, post);
    VisitClip(Second, pre, post);
}

// PairBlendingClip

PairBlendingClip::PairBlendingClip(AbstractClip* first, AbstractClip* second) : TwoClipBlendingClip(first, second)
{
    // Duration and the blend factor are set from the member weights as soon as both clips exist.
    Recompute();
}

void PairBlendingClip::SetFirstWeight(float weight)
{
    firstWeight_ = weight;
    Recompute();
}

void PairBlendingClip::SetSecondWeight(float weight)
{
    secondWeight_ = weight;
    Recompute();
}

void PairBlendingClip::Recompute()
{
    const float sum = firstWeight_ + secondWeight_;
    // With a zero total weight or a missing clip, Duration and the blend factor keep their
    // previous values.
    if (sum == 0.0f || !First || !Second)
        return;
    // Duration is the weight-averaged child duration: 1 s and 3 s at weights of 1 and 1 give 2 s,
    // with a blend factor of 0.5.
    Duration = (Second->GetDuration() * secondWeight_ + First->GetDuration() * firstWeight_) / sum;
    blendFactor_ = secondWeight_ / sum;
}

uint32_t PairBlendingClip::GetTimeToSwitch() const
{
    const float sum = firstWeight_ + secondWeight_;
    const float first = float(TimeToSwitchOf(First));
    const float second = float(TimeToSwitchOf(Second));
    // A zero total weight falls back to the longer switch time; otherwise the weighted average is
    // rounded to the nearest millisecond.
    if (sum == 0.0f)
        return uint32_t(std::max(first, second));
    return uint32_t(std::lround((firstWeight_ * first + secondWeight_ * second) / sum));
}

void PairBlendingClip::SetTime(float time)
{
    // Each clip at the same phase of its own cycle.
    const auto scaled = [&](const AbstractClip* clip)
    { return Duration != 0.0f ? DurationOf(clip) * time / Duration : 0.0f; };
    SetTimes(scaled(First), scaled(Second));
}

void PairBlendingClip::ComputePosture()
{
    EvaluateBoth();
    Posture.Blend(PostureOf(First), PostureOf(Second), blendFactor_);
}

// PerBoneBlendingClip

PerBoneBlendingClip::PerBoneBlendingClip(AbstractClip* first, AbstractClip* second,
                                         const std::map<SYS::Symbol, float>& boneWeights)
    : TwoClipBlendingClip(first, second), BoneWeightMap(boneWeights)
{
    // Stretching is on from construction, and turning it on also sets Duration and the time
    // scales.
    SetStretch(true);
}

void PerBoneBlendingClip::SetStretch(bool stretch)
{
    Stretch = stretch;
    const float first = DurationOf(First);
    const float second = DurationOf(Second);
    Duration = std::max(first, second);
    FirstTimeScale = 1.0f;
    SecondTimeScale = 1.0f;
    // Without stretching, both clips run at real time. With it, the shorter clip is slowed to last
    // as long as the longer one: 1 s against 2 s gives a first scale of 0.5.
    if (!stretch || first == second)
        return;
    if (first < second)
        FirstTimeScale = first / second;
    else
        SecondTimeScale = second / first;
}

void PerBoneBlendingClip::BindSkeleton(Skeleton* skeleton)
{
    TwoClipBlendingClip::BindSkeleton(skeleton);
    // Bones the map does not name, and the root, get weight 0; the table is rebuilt on each bind
    // because bone indices depend on the skeleton.
    BoneWeights = BoneWeightsFor(skeleton, Posture.Keys.size(), 0.0f, BoneWeightMap);
}

uint32_t PerBoneBlendingClip::GetTimeToSwitch() const
{
    return std::max(TimeToSwitchOf(First), TimeToSwitchOf(Second));
}

void PerBoneBlendingClip::SetTime(float time)
{
    SetTimes(FirstTimeScale * time, SecondTimeScale * time);
}

void PerBoneBlendingClip::ComputePosture()
{
    EvaluateBoth();
    Posture.BlendPerBone(PostureOf(First), PostureOf(Second), BoneWeights);
}

// WeightedBoneBlendingClip

WeightedBoneBlendingClip::WeightedBoneBlendingClip(const WeightedBoneBlendingClip& other)
    : AbstractPostureClip(other), Layers(other.Layers), Duration(other.Duration), TimeToSwitch(other.TimeToSwitch)
{
    // The layers are copied whole first, then each clip pointer is replaced by a clone, so the
    // copy shares no clip with the original.
    for (Layer& layer : Layers)
        layer.Clip = CloneOf(layer.Clip);
}

WeightedBoneBlendingClip::~WeightedBoneBlendingClip()
{
    for (Layer& layer : Layers)
        delete layer.Clip;
}

void WeightedBoneBlendingClip::BindSkeleton(Skeleton* skeleton)
{
    AbstractPostureClip::BindSkeleton(skeleton);
    for (Layer& layer : Layers)
    {
        if (layer.Clip)
            layer.Clip->BindSkeleton(skeleton);
        // Each layer's table starts from the layer's default weight, and the map overrides the
        // named bones other than the root.
        layer.BoneWeights = BoneWeightsFor(skeleton, Posture.Keys.size(), layer.DefaultBoneWeight, layer.BoneWeightMap);
    }
}

bool WeightedBoneBlendingClip::CanSync() const
{
    return std::any_of(Layers.begin(), Layers.end(), [](const Layer& layer) { return MDL::CanSync(layer.Clip); });
}

bool WeightedBoneBlendingClip::IsLoop() const
{
    // Looping comes from the layers' own flags, not from their clips.
    return std::any_of(Layers.begin(), Layers.end(), [](const Layer& layer) { return layer.Loop; });
}

void WeightedBoneBlendingClip::UpdateDuration()
{
    Duration = 0.0f;
    for (const Layer& layer : Layers)
        Duration = std::max(Duration, DurationOf(layer.Clip) + layer.Offset);
}

void WeightedBoneBlendingClip::SetLayerWeights(const std::vector<float>& weights)
{
    // Extra weights, and layers beyond the weights given, are left alone.
    for (std::size_t i = 0; i < std::min(weights.size(), Layers.size()); ++i)
        Layers[i].Weight = weights[i];
}

void WeightedBoneBlendingClip::SetTime(float time)
{
    for (Layer& layer : Layers)
    {
        const float layerTime = time + layer.Offset;
        // A negative layer time is clamped to 0, so a negative offset holds that layer at its
        // start.
        SetClipTime(layer.Clip, layerTime > 0.0f ? layerTime : 0.0f);
    }
}

void WeightedBoneBlendingClip::ComputePosture()
{
    for (Layer& layer : Layers)
        EvaluateClip(layer.Clip);
    ResetToZero(Posture);
    std::vector<float> sums(Posture.Keys.size(), 0.0f);
    std::vector<float> shares(Posture.Keys.size(), 0.0f);
    // Per bone, the same running normalisation as BlendingClip: a layer's share is its bone weight
    // times its layer weight, over that bone's sum so far. Two layers weighing 1 and 3 on a bone
    // give shares of 1 and 0.75.
    for (const Layer& layer : Layers)
    {
        // Shares are cleared for each layer, so bones past this layer's table get 0.
        std::fill(shares.begin(), shares.end(), 0.0f);
        for (std::size_t i = 0; i < std::min(sums.size(), layer.BoneWeights.size()); ++i)
        {
            const float weight = layer.BoneWeights[i] * layer.Weight;
            sums[i] += weight;
            shares[i] = sums[i] != 0.0f ? weight / sums[i] : 0.0f;
        }
        Posture.BlendTowardsPerBone(PostureOf(layer.Clip), shares);
    }
}

void WeightedBoneBlendingClip::VisitReferences(const Visitor& pre, const Visitor& post)
{
    for (Layer& layer : Layers)
        VisitClip(layer.Clip, pre, post);
}

} // namespace MDL

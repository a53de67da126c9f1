/*
 * Turns a descriptor into a new clip made from a model definition's clips. It can also push the
 * descriptor's weights into a clip it made earlier. Each child clip is a clone of the definition's
 * clip. UpdateClip finds its own kind by a dynamic cast and does nothing to a clip of another
 * kind.
 */
#include "model/ClipDescriptors.h"

#include "model/BlendingClips.h"
#include "model/ModelDef.h"

#include <algorithm>
#include <cstdio>

namespace MDL
{

AbstractClip* ClipDescriptor::CloneClip(const ModelDef& definition, SYS::Symbol name)
{
    const AbstractClip* prototype = definition.FindClip(name);
    return prototype ? prototype->Clone() : nullptr;
}

AbstractClip* DefaultDescriptor::CreateClip(const ModelDef& definition) const
{
    // An empty name gives no clip.
    return Name == SYS::Symbol() ? nullptr : CloneClip(definition, Name);
}

AbstractClip* BlendDescriptor::CreateClip(const ModelDef& definition) const
{
    // Nothing is built when the definition finds no clip for the empty symbol, nor when there are
    // no entries.
    if (Entries.empty() || !definition.FindClip(SYS::Symbol()))
        return nullptr;
    auto* clip = new BlendingClip;
    // Children keep the order of the entries, which UpdateClip relies on to pair weights by index.
    for (const auto& [name, weight] : Entries)
        clip->Children.emplace_back(CloneClip(definition, name), weight);
    clip->UpdateTimes();
    // The override is set after UpdateTimes, so UpdateTimes cannot replace it.
    if (TimeToSwitch != -1)
        clip->TimeToSwitch = TimeToSwitch;
    return clip;
}

void BlendDescriptor::UpdateClip(const ModelDef& /*definition*/, AbstractClip& clip) const
{
    auto* blending = dynamic_cast<BlendingClip*>(&clip);
    if (!blending)
        return;
    // Only the first min(entries, children) weights are copied: three entries and two children
    // update two weights.
    for (std::size_t i = 0; i < std::min(Entries.size(), blending->Children.size()); ++i)
        blending->Children[i].second = Entries[i].second;
    blending->UpdateTimes();
}

std::string BlendDescriptor::ToString() const
{
    std::string text;
    for (const auto& [name, weight] : Entries)
    {
        char line[64];
        // For example, the entry ("walk", 0.5) adds " walk = 0.5\n".
        std::snprintf(line, sizeof line, " = %03.1f\n", double(weight));
        text += " " + name.GetString() + line;
    }
    return text;
}

AbstractClip* PairBlendDescriptor::CreateClip(const ModelDef& definition) const
{
    if (!definition.FindClip(SYS::Symbol()))
        return nullptr;
    // The two clones may be null when the definition has no clip of those names or fallbacks.
    auto* clip = new PairBlendingClip(CloneClip(definition, FirstClip), CloneClip(definition, SecondClip));
    clip->SetFirstWeight(FirstWeight);
    clip->SetSecondWeight(SecondWeight);
    return clip;
}

void PairBlendDescriptor::UpdateClip(const ModelDef& /*definition*/, AbstractClip& clip) const
{
    if (auto* pair = dynamic_cast<PairBlendingClip*>(&clip))
    {
        pair->SetFirstWeight(FirstWeight);
        pair->SetSecondWeight(SecondWeight);
    }
}

AbstractClip* PerBoneBlendDescriptor::CreateClip(const ModelDef& definition) const
{
    if (!definition.FindClip(SYS::Symbol()))
        return nullptr;
    auto* clip =
        new PerBoneBlendingClip(CloneClip(definition, FirstClip), CloneClip(definition, SecondClip), BoneWeights);
    clip->SetStretch(Stretch);
    return clip;
}

AbstractClip* WBBTDescriptor::CreateClip(const ModelDef& definition) const
{
    if (Entries.empty() || !definition.FindClip(SYS::Symbol()))
        return nullptr;
    auto* clip = new WeightedBoneBlendingClip;
    // Each layer's weight is left at the layer's own default until UpdateClip.
    for (const Entry& entry : Entries)
    {
        WeightedBoneBlendingClip::Layer layer;
        layer.Loop = entry.Loop;
        layer.Clip = CloneClip(definition, entry.Clip);
        layer.Offset = entry.StartTimeOffset;
        layer.DefaultBoneWeight = entry.DefaultBoneWeight;
        layer.BoneWeightMap = entry.BoneWeights;
        clip->Layers.push_back(layer);
    }
    clip->UpdateDuration();
    return clip;
}

void WBBTDescriptor::UpdateClip(const ModelDef& /*definition*/, AbstractClip& clip) const
{
    auto* weighted = dynamic_cast<WeightedBoneBlendingClip*>(&clip);
    if (!weighted)
        return;
    // The weights go in entry order, which is the layer order CreateClip built.
    std::vector<float> weights;
    for (const Entry& entry : Entries)
        weights.push_back(entry.Weight);
    weighted->SetLayerWeights(weights);
}

} // namespace MDL

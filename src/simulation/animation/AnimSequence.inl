#pragma once

#include "core/XML/Dom.h"
#include "model/ClipDescriptors.h"
#include "model/Model.h"
#include "model/ModelDef.h"
#include "simulation/animation/AnimSequence.h"
#include "simulation/elements/AttributeHolder.inl"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace LSD
{
namespace Detail
{
// The weights the updater writes: a blend's entries or a weighted-bone blend's layers.
inline float& BlendWeight(MDL::BlendDescriptor& descriptor, size_t i)
{
    return descriptor.Entries[i].second;
}
inline float& BlendWeight(MDL::WBBTDescriptor& descriptor, size_t i)
{
    return descriptor.Entries[i].Weight;
}
} // namespace Detail

template <class Traits> std::shared_ptr<MDL::ClipDescriptor> AnimSequence<Traits>::MakeClip(SYS::Symbol clip)
{
    if (clip == SYS::Symbol())
        return nullptr;
    return std::make_shared<MDL::DefaultDescriptor>(clip);
}

template <class Traits> std::string AnimSequence<Traits>::ToString(int phase) const
{
    const MDL::ClipDescriptor* chosen = phase == 0 ? start.get() : phase == 2 ? end.get() : loop.get();
    if (!chosen)
        chosen = loop.get();
    return chosen ? chosen->ToString() : "Empty anim sequence";
}

template <class Traits> bool AnimSequence<Traits>::HasSameLoop(const AnimSequence& other) const
{
    if (!loop || !other.loop)
        return !loop && !other.loop;
    return loop->GetName() == other.loop->GetName();
}

template <class Traits, class Descriptor>
void UpdateBlendDescriptor<Traits, Descriptor>::operator()(const AttributeHolder<Traits>& holder,
                                                           MDL::ClipDescriptor& clip) const
{
    auto& descriptor = static_cast<Descriptor&>(clip);
    const size_t count = descriptor.Entries.size();
    float sum = 0.0f;
    for (SYS::Symbol attribute : attributes)
        sum += holder.GetAttributeValue(attribute);
    if (!attributes.empty() && sum > 0.0f)
    {
        for (size_t i = 0; i < attributes.size() && i < count; ++i)
            Detail::BlendWeight(descriptor, i) = holder.GetAttributeValue(attributes[i]);
    }
    else if (count > 0)
        Detail::BlendWeight(descriptor, 0) = 1.0f;
}

template <class Traits>
void UpdatePairBlendDescriptor<Traits>::operator()(const AttributeHolder<Traits>& holder,
                                                   MDL::ClipDescriptor& clip) const
{
    auto& descriptor = static_cast<MDL::PairBlendDescriptor&>(clip);
    descriptor.FirstWeight = holder.GetAttributeValue(first);
    descriptor.SecondWeight = holder.GetAttributeValue(second);
}

template <class Traits> void KeywordsBasedAnim<Traits>::Read(const xercesc::DOMElement* element)
{
    std::string text;
    if (!XML::GetAttribute(element, "name", text) || text.empty())
    {
        valid = false;
        return;
    }
    name = SYS::Symbol(text);
    valid = true;
    XML::GetAttributeAsBool(element, "dynamic", dynamic);
    for (auto* keyword = XML::FindChildElement(element, "keyword"); keyword;
         keyword = XML::FindNextSiblingElement(keyword, "keyword"))
    {
        std::string word;
        XML::GetText(keyword, word);
        keywords.insert(SYS::Symbol(boost::algorithm::trim_copy(word)));
    }
    const std::string tag = XML::GetTagName(element);
    if (tag == "blendanim")
        ReadBlend(element);
    else if (tag == "pairblendanim")
        ReadPairBlend(element);
    else if (tag == "perboneblendanim")
        ReadPerBoneBlend(element);
    else if (tag == "weightedboneblendanim")
        ReadWeightedBoneBlend(element);
}

template <class Traits> void KeywordsBasedAnim<Traits>::ReadBlend(const xercesc::DOMElement* element)
{
    auto descriptor = std::make_shared<MDL::BlendDescriptor>(name);
    unsigned int timeToSwitch = 4294967295u;
    XML::GetAttributeAsUnsigned(element, "timeToSwitch", timeToSwitch);
    descriptor->TimeToSwitch = static_cast<int32_t>(timeToSwitch);
    UpdateBlendDescriptor<Traits, MDL::BlendDescriptor> updater;
    for (auto* anim = XML::FindChildElement(element, "anim"); anim; anim = XML::FindNextSiblingElement(anim, "anim"))
    {
        SYS::Symbol clip;
        if (!XML::GetAttributeAsSymbol(anim, "name", clip))
            continue;
        descriptor->Entries.emplace_back(clip, 0.0f);
        SYS::Symbol attribute;
        if (dynamic && XML::GetAttributeAsSymbol(anim, "attr", attribute))
            updater.attributes.push_back(attribute);
        XML::GetAttributeAsFloat(anim, "value", descriptor->Entries.back().second);
    }
    sequence.loop = descriptor;
    if (dynamic)
        sequence.weightUpdater = updater;
}

template <class Traits> void KeywordsBasedAnim<Traits>::ReadPairBlend(const xercesc::DOMElement* element)
{
    auto descriptor = std::make_shared<MDL::PairBlendDescriptor>(name);
    UpdatePairBlendDescriptor<Traits> updater;
    struct Slot
    {
        const char* tag;
        SYS::Symbol& clip;
        SYS::Symbol& attribute;
        float& parameter;
    };
    for (const Slot& slot : {Slot{"anim1", descriptor->FirstClip, updater.first, descriptor->FirstWeight},
                             Slot{"anim2", descriptor->SecondClip, updater.second, descriptor->SecondWeight}})
        for (auto* anim = XML::FindChildElement(element, slot.tag); anim;
             anim = XML::FindNextSiblingElement(anim, slot.tag))
        {
            if (!XML::GetAttributeAsSymbol(anim, "name", slot.clip))
                continue;
            if (dynamic)
                XML::GetAttributeAsSymbol(anim, "attr", slot.attribute);
            XML::GetAttributeAsFloat(anim, "value", slot.parameter);
        }
    sequence.loop = descriptor;
    if (dynamic)
        sequence.weightUpdater = updater;
}

template <class Traits> void KeywordsBasedAnim<Traits>::ReadPerBoneBlend(const xercesc::DOMElement* element)
{
    auto descriptor = std::make_shared<MDL::PerBoneBlendDescriptor>(name);
    XML::GetAttributeAsBool(element, "stretch", descriptor->Stretch);
    const xercesc::DOMElement* first = XML::FindChildElement(element, "anim");
    XML::GetAttributeAsSymbol(first, "name", descriptor->FirstClip);
    XML::GetAttributeAsSymbol(XML::FindNextSiblingElement(first, "anim"), "name", descriptor->SecondClip);
    for (auto* bone = XML::FindChildElement(element, "bone"); bone; bone = XML::FindNextSiblingElement(bone, "bone"))
    {
        SYS::Symbol boneName;
        float weight = 0.0f;
        if (XML::GetAttributeAsSymbol(bone, "name", boneName) && XML::GetAttributeAsFloat(bone, "value", weight))
            descriptor->BoneWeights[boneName] = weight;
    }
    sequence.loop = descriptor;
}

template <class Traits> void KeywordsBasedAnim<Traits>::ReadWeightedBoneBlend(const xercesc::DOMElement* element)
{
    auto descriptor = std::make_shared<MDL::WBBTDescriptor>(name);
    UpdateBlendDescriptor<Traits, MDL::WBBTDescriptor> updater;
    for (auto* anim = XML::FindChildElement(element, "anim"); anim; anim = XML::FindNextSiblingElement(anim, "anim"))
    {
        MDL::WBBTDescriptor::Entry layer;
        if (!XML::GetAttributeAsSymbol(anim, "name", layer.Clip))
            continue;
        layer.Loop = true;
        layer.Weight = 0.0f;
        layer.StartTimeOffset = 0.0f;
        layer.DefaultBoneWeight = 1.0f;
        SYS::Symbol attribute;
        if (dynamic && XML::GetAttributeAsSymbol(anim, "attr", attribute))
            updater.attributes.push_back(attribute);
        XML::GetAttributeAsBool(anim, "loop", layer.Loop);
        XML::GetAttributeAsFloat(anim, "value", layer.Weight);
        XML::GetAttributeAsFloat(anim, "startTimeOffset", layer.StartTimeOffset);
        XML::GetAttributeAsFloat(anim, "defaultBoneWeight", layer.DefaultBoneWeight);
        for (auto* bone = XML::FindChildElement(anim, "bone"); bone; bone = XML::FindNextSiblingElement(bone, "bone"))
        {
            SYS::Symbol boneName;
            float weight = 0.0f;
            if (XML::GetAttributeAsSymbol(bone, "name", boneName) && XML::GetAttributeAsFloat(bone, "value", weight))
                layer.BoneWeights[boneName] = weight;
        }
        descriptor->Entries.push_back(std::move(layer));
    }
    sequence.loop = descriptor;
    if (dynamic)
        sequence.weightUpdater = updater;
}

template <class Traits>
void ReadBlendDescriptions(const xercesc::DOMElement* element, AlternativeMap<AnimSequence<Traits>>& sequences)
{
    for (auto* child = XML::FirstChildElement(element); child; child = XML::NextSiblingElement(child))
    {
        if (!IsBlendDescriptionTag(XML::GetTagName(child)))
            continue;
        KeywordsBasedAnim<Traits> description;
        description.Read(child);
        if (description.valid && !description.keywords.empty())
            sequences.alternatives[description.keywords] = description.sequence;
    }
}

template <class Traits>
void BuildDefaultAnimSequences(const MDL::Model& model, AlternativeMap<AnimSequence<Traits>>& sequences)
{
    const MDL::ModelDef* definition = model.GetDefinition();
    if (!definition)
        return;
    static const boost::regex startOrEnd("(_Start|_End)$");
    static const boost::regex standSuffix("(_Stand)?$");
    const auto hasClip = [definition](const std::string& clip)
    { return definition->Animation.count(SYS::Symbol(clip)) != 0; };
    for (const auto& [clip, unused] : definition->Animation)
    {
        const std::string& name = clip.GetString();
        if (boost::regex_search(name, startOrEnd))
            continue;
        const std::string base = boost::regex_replace(name, standSuffix, "", boost::format_first_only);
        AnimSequence<Traits> sequence;
        sequence.SetLoop(clip);
        if (hasClip(base + "_Start"))
            sequence.SetStart(SYS::Symbol(base + "_Start"));
        if (hasClip(base + "_End"))
            sequence.SetEnd(SYS::Symbol(base + "_End"));
        KeywordSet keywords;
        SplitKeywords(base, keywords);
        sequences.alternatives[keywords] = sequence;
        if (base == "Stand")
            sequences.defaultValue = sequence;
    }
}
} // namespace LSD

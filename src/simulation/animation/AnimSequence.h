#pragma once

#include "core/SYS/Symbol.h"
#include "simulation/animation/AlternativeMap.h"
#include "simulation/elements/AttributeHolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace MDL
{
class ClipDescriptor;
class Model;
} // namespace MDL

namespace LSD
{
// What a model plays while an element's keywords choose it: an optional start clip, the loop
// and an optional end clip, with an optional updater that sets the loop's blend weights from
// the element's attributes. Copies share the descriptors and the updater.
template <class Traits> struct AnimSequence
{
    using WeightUpdater = std::function<void(const AttributeHolder<Traits>&, MDL::ClipDescriptor&)>;

    // Phase 0 is the start, 2 the end, any other the loop; a missing one falls back to the loop.
    std::string ToString(int phase) const;
    // Both loops named alike, or both missing.
    bool HasSameLoop(const AnimSequence& other) const;
    bool IsEmpty() const { return !start && !loop && !end; }
    // A default descriptor of the clip; the empty name clears the phase.
    void SetStart(SYS::Symbol clip) { start = MakeClip(clip); }
    void SetLoop(SYS::Symbol clip) { loop = MakeClip(clip); }
    void SetEnd(SYS::Symbol clip) { end = MakeClip(clip); }

    std::shared_ptr<MDL::ClipDescriptor> start;
    std::shared_ptr<MDL::ClipDescriptor> loop;
    std::shared_ptr<MDL::ClipDescriptor> end;
    WeightUpdater weightUpdater;

private:
    static std::shared_ptr<MDL::ClipDescriptor> MakeClip(SYS::Symbol clip);
};

// The weights of a blend's entries, or of a weighted-bone blend's layers, from attributes paired
// with them by position; when none is above 0 in sum, the first weight becomes 1.
template <class Traits, class Descriptor> struct UpdateBlendDescriptor
{
    void operator()(const AttributeHolder<Traits>& holder, MDL::ClipDescriptor& descriptor) const;

    std::vector<SYS::Symbol> attributes;
};

// A pair blend's two parameters from two attributes (0 when missing).
template <class Traits> struct UpdatePairBlendDescriptor
{
    void operator()(const AttributeHolder<Traits>& holder, MDL::ClipDescriptor& descriptor) const;

    SYS::Symbol first;
    SYS::Symbol second;
};

// One blend description of a model definition ("blendanim", "pairblendanim", "perboneblendanim"
// or "weightedboneblendanim"), read and then stored under its keywords when valid.
template <class Traits> class KeywordsBasedAnim
{
public:
    virtual ~KeywordsBasedAnim() = default;

    // Nothing is read past a missing or empty "name", which leaves the description invalid.
    void Read(const xercesc::DOMElement* element);

    SYS::Symbol name;
    KeywordSet keywords;
    AnimSequence<Traits> sequence;
    bool dynamic = false;
    bool valid = false;

private:
    void ReadBlend(const xercesc::DOMElement* element);
    void ReadPairBlend(const xercesc::DOMElement* element);
    void ReadPerBoneBlend(const xercesc::DOMElement* element);
    void ReadWeightedBoneBlend(const xercesc::DOMElement* element);
};

// Whether the tag names one of the four blend descriptions.
bool IsBlendDescriptionTag(const std::string& tag);

// Every blend description among the element's children that is valid and has keywords, stored
// under its keywords (replacing an earlier one under an equal set).
template <class Traits>
void ReadBlendDescriptions(const xercesc::DOMElement* element, AlternativeMap<AnimSequence<Traits>>& sequences);

// Sequences made from the model's clip names, in symbol order: a clip N (not ending in _Start or
// _End) loops under the keywords of B, N without a trailing _Stand, with B_Start and B_End as
// start and end when the model has them; B "Stand" is also the default.
template <class Traits>
void BuildDefaultAnimSequences(const MDL::Model& model, AlternativeMap<AnimSequence<Traits>>& sequences);
} // namespace LSD

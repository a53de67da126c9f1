#pragma once

#include "core/SYS/Symbol.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace MDL
{

class AbstractClip;
class ModelDef;

// Which animation a model should play: the recipe of a clip made from a definition, and of the
// parameters pushed into it while the name stays the model's current one.
class ClipDescriptor
{
public:
    explicit ClipDescriptor(SYS::Symbol name = SYS::Symbol()) : Name(name) {}

    virtual SYS::Symbol GetName() const { return Name; }
    // A new clip for the definition, or null.
    virtual AbstractClip* CreateClip(const ModelDef& definition) const = 0;
    // Pushes the current parameters into a clip this descriptor made.
    virtual void UpdateClip(const ModelDef& /*definition*/, AbstractClip& /*clip*/) const {}
    virtual std::string ToString() const { return "No Animation"; }
    virtual ~ClipDescriptor() = default;

    SYS::Symbol Name;

protected:
    // A clone of the clip of the name, else of the default clip, else of the first clip; null
    // when the definition has no clip at all.
    static AbstractClip* CloneClip(const ModelDef& definition, SYS::Symbol name);
};

// One clip, by its name.
class DefaultDescriptor : public ClipDescriptor
{
public:
    using ClipDescriptor::ClipDescriptor;

    AbstractClip* CreateClip(const ModelDef& definition) const override;
};

// A weighted average of clips.
class BlendDescriptor : public ClipDescriptor
{
public:
    using ClipDescriptor::ClipDescriptor;

    AbstractClip* CreateClip(const ModelDef& definition) const override;
    // The weights again; the clip's time to switch becomes its children's largest.
    void UpdateClip(const ModelDef& definition, AbstractClip& clip) const override;
    std::string ToString() const override;

    std::vector<std::pair<SYS::Symbol, float>> Entries;
    // -1: the clips' own.
    int32_t TimeToSwitch = -1;
};

// Two clips on one weighted cycle.
class PairBlendDescriptor : public ClipDescriptor
{
public:
    using ClipDescriptor::ClipDescriptor;

    AbstractClip* CreateClip(const ModelDef& definition) const override;
    void UpdateClip(const ModelDef& definition, AbstractClip& clip) const override;

    SYS::Symbol FirstClip;
    SYS::Symbol SecondClip;
    float FirstWeight = 0.0f;
    float SecondWeight = 0.0f;
};

// Two clips blended bone by bone.
class PerBoneBlendDescriptor : public ClipDescriptor
{
public:
    using ClipDescriptor::ClipDescriptor;

    AbstractClip* CreateClip(const ModelDef& definition) const override;

    SYS::Symbol FirstClip;
    SYS::Symbol SecondClip;
    std::map<SYS::Symbol, float> BoneWeights;
    bool Stretch = false;
};

// Layers of clips with per-bone weights.
class WBBTDescriptor : public ClipDescriptor
{
public:
    struct Entry
    {
        bool Loop = false;
        float Weight = 1.0f;
        float StartTimeOffset = 0.0f;
        float DefaultBoneWeight = 0.0f;
        SYS::Symbol Clip;
        std::map<SYS::Symbol, float> BoneWeights;
    };

    using ClipDescriptor::ClipDescriptor;

    // Its layers start at weight 1; the entries' weights come with UpdateClip.
    AbstractClip* CreateClip(const ModelDef& definition) const override;
    void UpdateClip(const ModelDef& definition, AbstractClip& clip) const override;
    std::string ToString() const override { return std::string(); }

    std::vector<Entry> Entries;
};

} // namespace MDL

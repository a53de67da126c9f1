#pragma once

#include "math/SPM/Mtx4.h"
#include "math/SPM/Track.h"
#include "model/AbstractClip.h"

#include <string>

namespace MDL
{

// Absolute displacements of a model's root from the start of its animation.
class PivotDisplacementClipDef : public gc_cleanup
{
public:
    virtual ~PivotDisplacementClipDef() = default;

    SPM::TrackLinear<AnimKey> Track;
};

// Moves the model's root along its definition's track.
class PivotDisplacementClip : public AbstractClip
{
public:
    explicit PivotDisplacementClip(PivotDisplacementClipDef* definition) : Definition(definition) {}

    // The displacement part of an animation file. duration gets the track's duration; null
    // when the file cannot be read, has no key, or only identity keys.
    static PivotDisplacementClip* LoadFromAnimFile(const std::string& path, float& duration);

    AbstractClip* Clone() const override { return new PivotDisplacementClip(Definition); }
    // At every call: the track is sampled at the current time as it stands.
    void Evaluate() override;
    void ApplyDisplacement(SPM::Mtx4& displacement) override { displacement = Displacement; }
    float GetDuration() const override { return Definition->Track.Duration; }

    PivotDisplacementClipDef* Definition;
    SPM::Mtx4 Displacement = SPM::Mtx4::GetZero();
    int Hint = -1;
};

} // namespace MDL

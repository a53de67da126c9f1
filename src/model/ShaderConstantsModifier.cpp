/*
 * Finds the material that a shader-constant clip changes, and drives a texture offset constant
 * from a linear track. UVShiftClip samples its (u, v) track at the clip time and writes it as the
 * first two components of the material's offset constant. Stop and destruction write zeros.
 */
#include "model/ShaderConstantsModifier.h"

#include "display/ShaderConstants.h"
#include "model/Model.h"

namespace MDL
{

Material* ShaderConstantsModifier::FindMaterial() const
{
    if (!AttachedModel)
        return nullptr;
    auto& materials = AttachedModel->GetShading().Materials;
    const auto named = materials.find(AssociatedMesh);
    if (named != materials.end())
        return &named->second;
    // The fallback is the first material in map order, the one with the smallest name.
    return materials.empty() ? nullptr : &materials.begin()->second;
}

UVShiftClip::UVShiftClip()
{
    Track.InterpolationType = 0;
}

UVShiftClip::~UVShiftClip()
{
    // Leaves the material unshifted once the clip is gone.
    WriteOffset({});
}

AbstractClip* UVShiftClip::Clone() const
{
    auto* clone = new UVShiftClip(*this);
    const auto* dictionary = DPY_ShaderConstantDictionary::InstancePointer();
    // Without a dictionary, the clone's index is -1.
    clone->constantIndex_ = dictionary ? dictionary->FindIndex(kOffsetConstant) : -1;
    return clone;
}

void UVShiftClip::Evaluate()
{
    if (!AttachedModel)
        return;
    SPM::V2d offset;
    // Loop decides whether the time wraps around or stops at the track's end.
    hint_ = Track.Evaluate(offset, ClipTime(CurrentTime, Track.Duration, Loop), hint_);
    WriteOffset(offset);
}

void UVShiftClip::Stop()
{
    WriteOffset({});
}

void UVShiftClip::AddKey(float u, float v, float time)
{
    SPM::Key<SPM::V2d> key;
    key.Value = {u, v};
    key.Time = time;
    Track.Keys.push_back(key);
    Track.Duration = std::max(Track.Duration, time);
    // The track is prepared again after every appended key.
    Track.UpdateKeys();
}

void UVShiftClip::WriteOffset(const SPM::V2d& offset) const
{
    // An index of -1 is written like any other: the constant set keeps it last.
    if (Material* material = FindMaterial())
        material->GetConstants().SetConstant(constantIndex_, {offset.x, offset.y, 0.0f, 0.0f});
}

} // namespace MDL

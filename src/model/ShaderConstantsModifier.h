#pragma once

#include "math/SPM/Track.h"
#include "model/AbstractClip.h"

namespace MDL
{

class Material;

// A clip that changes the shader constants of one material of the model playing it.
class ShaderConstantsModifier : public AbstractClip
{
public:
    void Attach(Model* model) override { AttachedModel = model; }

    // The model's material named AssociatedMesh, else its first one; null without a model or
    // without any material.
    Material* FindMaterial() const;

    // The sub-geometry whose material changes.
    SYS::Symbol AssociatedMesh;
    // Null until attached.
    Model* AttachedModel = nullptr;
};

// Scrolls a material's texture: writes the track's (u, v) into its "vTextureOffset" constant,
// and puts it back to zero when stopped or deleted.
class UVShiftClip : public ShaderConstantsModifier
{
public:
    static constexpr const char* kOffsetConstant = "vTextureOffset";

    UVShiftClip();
    UVShiftClip(const UVShiftClip& other) = default;
    UVShiftClip& operator=(const UVShiftClip&) = delete;
    ~UVShiftClip() override;

    // A copy that looks the constant's index up again.
    AbstractClip* Clone() const override;
    // At every call, when attached.
    void Evaluate() override;
    void Stop() override;
    float GetDuration() const override { return Track.Duration; }
    bool IsLoop() const override { return Loop; }

    // Appends a key; the duration grows to its time.
    void AddKey(float u, float v, float time);
    // -1 when the dictionary has no "vTextureOffset".
    int32_t GetConstantIndex() const { return constantIndex_; }

    SPM::TrackLinear<SPM::V2d> Track;
    bool Loop = false;

private:
    void WriteOffset(const SPM::V2d& offset) const;

    int hint_ = -1;
    int32_t constantIndex_ = -1;
};

} // namespace MDL

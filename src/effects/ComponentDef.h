#pragma once

#include "math/SPM/Mtx4.h"

#include <cstdint>
#include <string>

class SYS_Option;
class VFX_ComponentElt;

namespace VFX
{
// Indices of the display's blend factor table.
enum BlendIndex : int32_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcAlpha = 2,
    kBlendInvSrcAlpha = 3,
    kBlendDestAlpha = 4,
    kBlendInvDestAlpha = 5,
    kBlendSrcColor = 6,
    kBlendInvSrcColor = 7,
    kBlendDestColor = 8,
    kBlendInvDestColor = 9,
};

// The index of an exact blend name, else the default.
int32_t BlendFromName(const std::string& name, int32_t defaultIndex);
// "BLEND_ONE" for 1; empty outside the table.
const char* BlendName(int32_t index);

// A 3-vector key; a value of fewer than three numbers counts as absent.
SPM::V3d ReadV3d(SYS_Option& option, const char* key, const SPM::V3d& defaultValue);
void WriteV3d(SYS_Option& option, const char* key, const SPM::V3d& value);
} // namespace VFX

// The shared, read-only description of one component of an effect.
class VFX_ComponentDef_ABC
{
public:
    enum Kind : int32_t
    {
        kFlow = 0,
        kTrail = 1,
        kBillboard = 2,
        kFlowTrail = 4,
        kModel = 5,
    };

    explicit VFX_ComponentDef_ABC(int32_t kind) : kind(kind) {}
    virtual ~VFX_ComponentDef_ABC() = default;
    VFX_ComponentDef_ABC(const VFX_ComponentDef_ABC&) = delete;
    VFX_ComponentDef_ABC& operator=(const VFX_ComponentDef_ABC&) = delete;

    // The element that plays this component; null when it cannot be made.
    virtual VFX_ComponentElt* CreateElement() = 0;
    // Section kind + index; false when it is missing or fails.
    virtual bool Read(SYS_Option& option, int32_t index) = 0;
    virtual bool Write(SYS_Option& option, int32_t index) const = 0;

    // The six keys every component section starts with, in the current section.
    void ReadCommon(SYS_Option& option);
    void WriteCommon(SYS_Option& option) const;

    int32_t lifeSpan = 0;
    int32_t startDelay = 0;
    int32_t blendSrc = VFX::kBlendSrcAlpha;
    int32_t blendDst = VFX::kBlendOne;
    SPM::Mtx4 transform = SPM::Mtx4::GetIdentity();
    int32_t kind;
    float depthBias = -20.0f;
    bool writeZBuffer = true;
    bool testDepth = true;
    bool affectedByFog = true;

protected:
    // "blendSrc" and "blendDst" of the current section.
    void ReadBlend(SYS_Option& option);
    void WriteBlend(SYS_Option& option) const;
};

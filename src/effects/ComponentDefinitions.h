#pragma once

#include "effects/ComponentDef.h"
#include "effects/EffectRecords.h"

#include <string>

class DPY_Shader;

// A particle emitter.
class VFX_FlowDefinition : public VFX_ComponentDef_ABC
{
public:
    static constexpr uint8_t kTextureUsable = 1;

    VFX_FlowDefinition() : VFX_ComponentDef_ABC(kFlow) {}

    VFX_ComponentElt* CreateElement() override;
    bool Read(SYS_Option& option, int32_t index) override;
    bool Write(SYS_Option& option, int32_t index) const override;

    VFX_SizeDef size;
    VFX_ColorDef color;
    VFX_TextureDef texture;
    VFX_RotateDef rotate;
    SPM::V3d emitterSize;
    SPM::V3d particleInitDir;
    SPM::V3d particleInitDirBias;
    SPM::V3d force;
    int32_t numMaxParticles = 5;
    int32_t particleEmit = 0;
    int32_t particleEmitBias = 0;
    float emitGap = 1.0f;
    float emitGapBias = 0.0f;
    float particleLife = 0.0f;
    float particleLifeBias = 0.0f;
    float particleInitVel = 0.0f;
    float particleInitVelBias = 0.0f;
    float circleEmitterDirectionAngle = 0.0f;
    int32_t emitterShape = 1;
    uint8_t flags = 0;
};

// A ribbon of particle pairs left behind a moving emitter.
class VFX_TrailDefinition : public VFX_ComponentDef_ABC
{
public:
    // Draws with the one raster shader all trails share; none without a shader handler.
    VFX_TrailDefinition();

    VFX_ComponentElt* CreateElement() override;
    bool Read(SYS_Option& option, int32_t index) override;
    bool Write(SYS_Option& option, int32_t index) const override;

    VFX_ColorDef color;
    VFX_TextureDef texture;
    DPY_Shader* shader = nullptr;
    float emitGap = 0.0f;
    float particleLife = 0.0f;
    float trailSize = 1.0f;
    int32_t capacity = 1;
};

// A chain of points dragged behind the emitter.
class VFX_FlowTrailDefinition : public VFX_ComponentDef_ABC
{
public:
    VFX_FlowTrailDefinition() : VFX_ComponentDef_ABC(kFlowTrail) {}

    VFX_ComponentElt* CreateElement() override;
    bool Read(SYS_Option& option, int32_t index) override;
    bool Write(SYS_Option& option, int32_t index) const override;

    VFX_SizeDef size;
    VFX_ColorDef color;
    VFX_RotateDef rotate;
    VFX_TextureDef texture;
    int32_t NbrQuads = 100;
    float Length = 1000.0f;
};

// One quad facing the camera (type 0) or stretched along a direction (type 1).
class VFX_BillboardDefinition : public VFX_ComponentDef_ABC
{
public:
    static constexpr uint8_t kTextureUsable = 1;
    enum : int32_t
    {
        kFacing = 0,
        kDirected = 1,
    };

    VFX_BillboardDefinition() : VFX_ComponentDef_ABC(kBillboard) {}

    VFX_ComponentElt* CreateElement() override;
    bool Read(SYS_Option& option, int32_t index) override;
    bool Write(SYS_Option& option, int32_t index) const override;

    int32_t Type = kFacing;
    VFX_TextureDef texture;
    VFX_ColorDef color;
    VFX_SizeDef size;
    VFX_RotateDef rotate;
    SPM::V3d Direction{0.0f, 0.0f, 10.0f};
    uint8_t flags = 0;
};

// An animated model shown by the effect.
class VFX_ModelDefinition : public VFX_ComponentDef_ABC
{
public:
    // Names of this length or more are refused.
    static constexpr size_t kMaxFileName = 260;

    VFX_ModelDefinition() : VFX_ComponentDef_ABC(kModel) {}

    VFX_ComponentElt* CreateElement() override;
    bool Read(SYS_Option& option, int32_t index) override;
    bool Write(SYS_Option& option, int32_t index) const override;

    std::string FileName;
    VFX_ColorDef color;
    VFX_SizeDef size;
};

namespace VFX
{
// The model directory part and the model name of a model component's "FileName": split
// at the first "bin/" of any case.
void SplitModelFileName(const std::string& fileName, std::string& directory, std::string& name);
} // namespace VFX

/*
 * Reads and writes the keys that every effect component section shares. It converts blend indices
 * to and from their names, and 3-vectors to and from three-number values.
 */
#include "effects/ComponentDef.h"

#include "core/SYS/Option.h"

namespace VFX
{
namespace
{
// The order must follow VFX::BlendIndex, since a name's position in this table is the index that
// gets stored.
const char* const kBlendNames[] = {
    "BLEND_ZERO",           "BLEND_ONE",       "BLEND_SRC_ALPHA",     "BLEND_INV_SRC_ALPHA", "BLEND_DEST_ALPHA",
    "BLEND_INV_DEST_ALPHA", "BLEND_SRC_COLOR", "BLEND_INV_SRC_COLOR", "BLEND_DEST_COLOR",    "BLEND_INV_DEST_COLOR",
};
constexpr int32_t kBlendCount = int32_t(sizeof kBlendNames / sizeof kBlendNames[0]);

} // namespace

SPM::V3d ReadV3d(SYS_Option& option, const char* key, const SPM::V3d& defaultValue)
{
    float values[3];
    return option.GetVector(key, values, 3) ? SPM::V3d(values[0], values[1], values[2]) : defaultValue;
}

void WriteV3d(SYS_Option& option, const char* key, const SPM::V3d& value)
{
    const float values[3] = {value.x, value.y, value.z};
    option.SetVector(key, values, 3);
}

int32_t BlendFromName(const std::string& name, int32_t defaultIndex)
{
    // The comparison is exact and case-sensitive, so "blend_one" gets the default.
    for (int32_t i = 0; i < kBlendCount; ++i)
        if (name == kBlendNames[i])
            return i;
    return defaultIndex;
}

const char* BlendName(int32_t index)
{
    // An out-of-range index is written as an empty name, which reads back as the caller's default.
    return index >= 0 && index < kBlendCount ? kBlendNames[index] : "";
}
} // namespace VFX

void VFX_ComponentDef_ABC::ReadCommon(SYS_Option& option)
{
    // These read defaults differ from the member initialisers: a section without DepthBias or
    // WriteZBuffer gets 0 and false, not -20 and true.
    depthBias = option.GetFloat("DepthBias", 0.0f);
    writeZBuffer = option.GetBool("WriteZBuffer", false);
    testDepth = option.GetBool("TestDepth", true);
    affectedByFog = option.GetBool("AffectedByFog", true);
    transform.pos = VFX::ReadV3d(option, "Pos", SPM::V3d(0.0f, 0.0f, 0.0f));
    const SPM::V3d angles = VFX::ReadV3d(option, "Angles", SPM::V3d(0.0f, 0.0f, 0.0f));
    transform.rot.SetPitchYawRoll(angles.x, angles.y, angles.z);
}

void VFX_ComponentDef_ABC::WriteCommon(SYS_Option& option) const
{
    option.SetFloat("DepthBias", depthBias);
    option.SetBool("WriteZBuffer", writeZBuffer);
    option.SetBool("TestDepth", testDepth);
    option.SetBool("AffectedByFog", affectedByFog);
    VFX::WriteV3d(option, "Pos", transform.pos);
    SPM::V3d angles;
    // The angles are recomputed from the rotation matrix, not kept as they were read.
    transform.rot.GetPitchYawRoll(&angles.x, &angles.y, &angles.z);
    VFX::WriteV3d(option, "Angles", angles);
}

void VFX_ComponentDef_ABC::ReadBlend(SYS_Option& option)
{
    // An absent or unknown name gives source alpha and one, matching the member initialisers.
    blendSrc = VFX::BlendFromName(option.GetString("blendSrc", std::string()), VFX::kBlendSrcAlpha);
    blendDst = VFX::BlendFromName(option.GetString("blendDst", std::string()), VFX::kBlendOne);
}

void VFX_ComponentDef_ABC::WriteBlend(SYS_Option& option) const
{
    option.SetString("blendSrc", VFX::BlendName(blendSrc));
    option.SetString("blendDst", VFX::BlendName(blendDst));
}

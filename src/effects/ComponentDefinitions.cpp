/*
 * Loads and saves each effect component kind from its indexed section of an effect option file,
 * and makes the element that plays it. Every Read selects the kind's section for the index and
 * returns false if it is absent. It then reads the shared keys through ReadCommon before the
 * kind's own, and Write follows the same order. Some values are derived or bounded while reading:
 * the trail capacity from its life and gap, the flow's gap and direction, and counts passed the
 * 65535 element maximum.
 */
#include "effects/ComponentDefinitions.h"

#include "core/SYS/Option.h"
#include "core/SYS/Report.h"
#include "display/ShaderDef.h"
#include "display/ShaderHandler.h"
#include "effects/BillboardElt.h"
#include "effects/FlowElt.h"
#include "effects/FlowTrailElt.h"
#include "effects/ModelElt.h"
#include "effects/TrailElt.h"

#include <boost/algorithm/string/find.hpp>
#include <cmath>

namespace VFX
{
namespace
{
constexpr int32_t kMaxElementCount = 65535;

// Pairs of particles a trail holds at most: one pair per emitGap over a life.
int32_t TrailCapacity(SYS_Option& option, float particleLife, float emitGap)
{
    // Zero, negative and NaN gaps all fail this test and give a capacity of 1.
    if (!(emitGap > 0.0f))
        return 1;
    // Twice the emits over a life, rounded: particleLife 1000 with emitGap 50 gives 40.
    const float pairs = std::nearbyint(particleLife / emitGap * 2.0f);
    // The negated test also catches a NaN ratio.
    if (!(pairs >= 1.0f))
        return 1;
    if (pairs > float(kMaxElementCount))
    {
        SYS::Report(SYS::Warning, 1, "Effect file %s: [%s] trail capacity %g is taken as %d", ReadingFile().c_str(),
                    option.GetSectionName().c_str(), double(pairs), kMaxElementCount);
        return kMaxElementCount;
    }
    return int32_t(pairs);
}
} // namespace

void SplitModelFileName(const std::string& fileName, std::string& directory, std::string& name)
{
    // The search ignores case. The directory is the text before the first "bin/", and the name is
    // the text after it up to any second one: "models/Bin/tree/bin/x" gives "models/" and "tree/".
    const auto found = boost::algorithm::ifind_first(fileName, "bin/");
    if (found.empty())
    {
        directory.clear();
        name = fileName;
        return;
    }
    directory.assign(fileName.begin(), found.begin());
    const auto rest = std::string(found.end(), fileName.end());
    const auto next = boost::algorithm::ifind_first(rest, "bin/");
    name.assign(rest.begin(), next.empty() ? rest.end() : next.begin());
}
} // namespace VFX

bool VFX_FlowDefinition::Read(SYS_Option& option, int32_t index)
{
    if (!option.SetIndexedSection("Flow", unsigned(index)))
        return false;
    ReadCommon(option);
    emitterSize = VFX::ReadV3d(option, "emitterSize", SPM::V3d(0.0f, 0.0f, 0.0f));
    emitterShape = option.GetInt("emitterShape", 1);
    circleEmitterDirectionAngle = option.GetFloat("circleEmitterDirectionAngle", 0.0f);
    particleEmit = option.GetInt("particleEmit", 0);
    particleEmitBias = option.GetInt("particleEmitBias", 0);
    // Written so that an unreadable number (NaN) is raised too.
    const float gap = option.GetFloat("emitGap", 1.0f);
    // For example, a gap of 0.5 becomes 1.
    emitGap = gap >= 1.0f ? gap : 1.0f;
    emitGapBias = option.GetFloat("emitGapBias", 0.0f);
    particleLife = option.GetFloat("particleLife", 0.0f);
    particleLifeBias = option.GetFloat("particleLifeBias", 0.0f);
    particleInitVel = option.GetFloat("particleInitVel", 0.0f);
    particleInitVelBias = option.GetFloat("particleInitVelBias", 0.0f);
    // startDelay and lifeSpan are not among ReadCommon's keys, so each kind reads them itself;
    // FlowTrail reads neither and keeps its current values.
    startDelay = option.GetInt("startDelay", 0);
    lifeSpan = option.GetInt("lifeSpan", 0);
    particleInitDir = VFX::ReadV3d(option, "particleInitDir", SPM::V3d(0.0f, 0.0f, 0.0f));
    // Values of either sign within 0.00001 of zero, including 0, become +0.00001, so |y| is never
    // below 0.00001.
    if (std::fabs(particleInitDir.y) < 0.00001f)
        particleInitDir.y = 0.00001f;
    particleInitDirBias = VFX::ReadV3d(option, "particleInitDirBias", SPM::V3d(0.0f, 0.0f, 0.0f));
    force = VFX::ReadV3d(option, "force", SPM::V3d(0.0f, 0.0f, 0.0f));
    ReadBlend(option);
    numMaxParticles = VFX::ReadCount(option, "numMaxParticles", 5, VFX::kMaxElementCount);
    size.Read(option, true);
    color.Read(option);
    // The assignment replaces all flags: only kTextureUsable can be set, and only when the texture
    // reads.
    flags = texture.Read(option) ? kTextureUsable : 0;
    rotate.Read(option);
    // The velocities and force are held scaled by VersionFactor; Write stores them as held.
    particleInitVel *= VFX::VersionFactor;
    particleInitVelBias *= VFX::VersionFactor;
    force *= VFX::VersionFactor;
    return true;
}

bool VFX_FlowDefinition::Write(SYS_Option& option, int32_t index) const
{
    if (!option.SetIndexedSection("Flow", unsigned(index)))
        return false;
    WriteCommon(option);
    VFX::WriteV3d(option, "emitterSize", emitterSize);
    option.SetInt("emitterShape", emitterShape);
    option.SetFloat("circleEmitterDirectionAngle", circleEmitterDirectionAngle);
    option.SetInt("particleEmit", particleEmit);
    option.SetInt("particleEmitBias", particleEmitBias);
    // The clamped gap is written, so a gap below 1 in the file comes back as 1.
    option.SetFloat("emitGap", emitGap);
    option.SetFloat("emitGapBias", emitGapBias);
    option.SetFloat("particleLife", particleLife);
    option.SetFloat("particleLifeBias", particleLifeBias);
    option.SetFloat("particleInitVel", particleInitVel);
    option.SetFloat("particleInitVelBias", particleInitVelBias);
    option.SetInt("startDelay", startDelay);
    option.SetInt("lifeSpan", lifeSpan);
    VFX::WriteV3d(option, "particleInitDir", particleInitDir);
    VFX::WriteV3d(option, "particleInitDirBias", particleInitDirBias);
    VFX::WriteV3d(option, "force", force);
    WriteBlend(option);
    option.SetInt("numMaxParticles", numMaxParticles);
    size.Write(option);
    color.Write(option);
    texture.Write(option);
    rotate.Write(option);
    return true;
}

VFX_ComponentElt* VFX_FlowDefinition::CreateElement()
{
    return new VFX_ComponentElt_Flow(this);
}

VFX_TrailDefinition::VFX_TrailDefinition() : VFX_ComponentDef_ABC(kTrail)
{
    // Collected memory, kept alive by this static root for every trail to come.
    static DPY_ShaderDef* const sharedDefinition = []
    {
        // One definition serves every trail; each constructor only asks the handler for a shader
        // made from it.
        auto* definition = new DPY_ShaderDef(DPY_ShaderDef::kPresetRaster);
        definition->culling = 0;
        return definition;
    }();
    // Without a shader handler, shader keeps its initial value.
    if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
        shader = handler->CreateShaderFromDef(sharedDefinition);
}

bool VFX_TrailDefinition::Read(SYS_Option& option, int32_t index)
{
    if (!option.SetIndexedSection("Trail", unsigned(index)))
        return false;
    ReadCommon(option);
    emitGap = option.GetFloat("emitGap", 0.0f);
    particleLife = option.GetFloat("particleLife", 0.0f);
    // The capacity is computed from the two values just read, and Write does not write it back.
    capacity = VFX::TrailCapacity(option, particleLife, emitGap);
    trailSize = option.GetFloat("trailSize", 1.0f);
    startDelay = option.GetInt("startDelay", 0);
    lifeSpan = option.GetInt("lifeSpan", 0);
    // A colour record that fails to read rejects the whole section, after the earlier fields are
    // already set.
    if (!color.Read(option))
        return false;
    texture.Read(option);
    ReadBlend(option);
    return true;
}

bool VFX_TrailDefinition::Write(SYS_Option& option, int32_t index) const
{
    if (!option.SetIndexedSection("Trail", unsigned(index)))
        return false;
    WriteCommon(option);
    option.SetFloat("emitGap", emitGap);
    option.SetFloat("particleLife", particleLife);
    option.SetFloat("trailSize", trailSize);
    option.SetInt("startDelay", startDelay);
    option.SetInt("lifeSpan", lifeSpan);
    color.Write(option);
    texture.Write(option);
    WriteBlend(option);
    return true;
}

VFX_ComponentElt* VFX_TrailDefinition::CreateElement()
{
    return new VFX_ComponentElt_Trail(this);
}

bool VFX_FlowTrailDefinition::Read(SYS_Option& option, int32_t index)
{
    if (!option.SetIndexedSection("FlowTrail", unsigned(index)))
        return false;
    ReadCommon(option);
    // The default is 100 quads, passed the same element maximum.
    NbrQuads = VFX::ReadCount(option, "NbrQuads", 100, VFX::kMaxElementCount);
    Length = option.GetFloat("Length", 1000.0f);
    ReadBlend(option);
    color.Read(option);
    size.Read(option, true);
    rotate.Read(option);
    texture.Read(option);
    return true;
}

bool VFX_FlowTrailDefinition::Write(SYS_Option& option, int32_t index) const
{
    if (!option.SetIndexedSection("FlowTrail", unsigned(index)))
        return false;
    WriteCommon(option);
    option.SetInt("NbrQuads", NbrQuads);
    option.SetFloat("Length", Length);
    WriteBlend(option);
    color.Write(option);
    size.Write(option);
    rotate.Write(option);
    texture.Write(option);
    return true;
}

VFX_ComponentElt* VFX_FlowTrailDefinition::CreateElement()
{
    return new VFX_ComponentElt_FlowTrail(this);
}

bool VFX_BillboardDefinition::Read(SYS_Option& option, int32_t index)
{
    if (!option.SetIndexedSection("Billboard", unsigned(index)))
        return false;
    ReadCommon(option);
    // A Type other than kFacing or kDirected is kept, but the element renders nothing for it.
    Type = option.GetInt("Type", kFacing);
    ReadBlend(option);
    startDelay = option.GetInt("startDelay", 0);
    lifeSpan = option.GetInt("lifeSpan", 0);
    // The default direction is 10 units along z.
    Direction = VFX::ReadV3d(option, "Direction", SPM::V3d(0.0f, 0.0f, 10.0f));
    flags = texture.Read(option) ? kTextureUsable : 0;
    color.Read(option);
    size.Read(option, true);
    rotate.Read(option);
    return true;
}

bool VFX_BillboardDefinition::Write(SYS_Option& option, int32_t index) const
{
    if (!option.SetIndexedSection("Billboard", unsigned(index)))
        return false;
    WriteCommon(option);
    option.SetInt("Type", Type);
    WriteBlend(option);
    option.SetInt("startDelay", startDelay);
    option.SetInt("lifeSpan", lifeSpan);
    VFX::WriteV3d(option, "Direction", Direction);
    texture.Write(option);
    color.Write(option);
    size.Write(option);
    rotate.Write(option);
    return true;
}

VFX_ComponentElt* VFX_BillboardDefinition::CreateElement()
{
    // The element keeps a reference to this definition, so the definition must outlive it.
    return new VFX_ComponentElt_Billboard(this);
}

bool VFX_ModelDefinition::Read(SYS_Option& option, int32_t index)
{
    if (!option.SetIndexedSection("Model", unsigned(index)))
        return false;
    ReadCommon(option);
    FileName = option.GetString("FileName", std::string());
    ReadBlend(option);
    startDelay = option.GetInt("startDelay", 0);
    lifeSpan = option.GetInt("lifeSpan", 0);
    color.Read(option);
    size.Read(option, false);
    // Names of kMaxFileName characters or more are refused with an error. An empty name fails
    // without a report, so a section without FileName gives no model.
    if (FileName.size() >= kMaxFileName)
        return SYS::Fail(SYS::Error, 1, "Effect model name of %zu characters is too long", FileName.size());
    return !FileName.empty();
}

bool VFX_ModelDefinition::Write(SYS_Option& option, int32_t index) const
{
    if (!option.SetIndexedSection("Model", unsigned(index)))
        return false;
    WriteCommon(option);
    option.SetString("FileName", FileName);
    WriteBlend(option);
    option.SetInt("startDelay", startDelay);
    option.SetInt("lifeSpan", lifeSpan);
    color.Write(option);
    size.Write(option);
    return true;
}

VFX_ComponentElt* VFX_ModelDefinition::CreateElement()
{
    return new VFX_ComponentElt_Model(this);
}

/*
 * Reads and writes the technique and pass layout of an effect-file definition through SYS_Option
 * sections, and draws that definition with a compiled GPU effect. Read fills techniques from
 * "TECHNIQUEi" and "TECHNIQUEi/PASSj" sections, and Write emits them again. CreateEffectDef builds
 * a D3DXEffect that holds a reference to the definition. Load compiles the file and calls
 * BindParameters, which splits the effect's float parameters into the mask handle, engine globals
 * and per-pass material values; Render sets these on every draw. Only technique 0 of the
 * definition supplies passes, values and textures.
 */
#include "display/D3DXEffect.h"

#include "core/SYS/Option.h"
#include "display/Api.h"
#include "display/EffectCompileContext.h"
#include "display/ShaderConstants.h"
#include "display/ShaderHandler.h"
#include "display/Texture.h"
#include "display/TextureHandler.h"
#include "platform/gpu/Effect.h"

#include <boost/format.hpp>

namespace DPY
{
namespace
{
// Indexed by component count minus one; keys are the prefix plus "Name" or "Value" and a number,
// e.g. "float3Name2" and "float3Value2".
const char* const kParameterPrefixes[ShaderDef_D3DXEffect::kMaxComponents] = {"float", "float2", "float3", "float4"};
constexpr int kMaxTechniques = 100;
constexpr int kMaxPasses = 500;
// Missing sections up to this number are gaps; after it they end the list.
constexpr int kLastGap = 10;
constexpr int kMaxParameters = 100;
constexpr int kMaxPassTextures = 20;

// Appends the decimal number, e.g. ("Texture", 4) gives "Texture4".
std::string Numbered(const std::string& prefix, int number)
{
    return prefix + std::to_string(number);
}

std::string TechniqueSection(int technique)
{
    return Numbered("TECHNIQUE", technique);
}

// Nested section name, e.g. (2, 5) gives "TECHNIQUE2/PASS5".
std::string PassSection(int technique, int pass)
{
    return TechniqueSection(technique) + Numbered("/PASS", pass);
}
} // namespace

DPY_EffectDefDx9_ABC* ShaderDef_D3DXEffect::CreateEffectDef() const
{
    return new D3DXEffect(*this);
}

std::string ShaderDef_D3DXEffect::GetTypeName() const
{
    return "D3DX_EFFECT";
}

bool ShaderDef_D3DXEffect::Read(SYS_Option& option)
{
    // Cleared first so that a second Read replaces the techniques rather than appending to them.
    techniques.clear();
    // With only TECHNIQUE0 and TECHNIQUE3 present, 1 and 2 are skipped and techniques holds two
    // entries, so vector indices need not match section numbers; the first missing number above 10
    // stops the scan.
    for (int i = 0; i < kMaxTechniques; ++i)
    {
        if (!option.SetSection(TechniqueSection(i)))
        {
            if (i > kLastGap)
                break;
            continue;
        }
        Technique& technique = techniques.emplace_back();
        technique.name = option.GetString("Name", "");
        // Passes follow the same gap rule inside each technique.
        for (int j = 0; j < kMaxPasses; ++j)
        {
            if (!option.SetSection(PassSection(i, j)))
            {
                if (j > kLastGap)
                    break;
                continue;
            }
            ReadPass(option, technique.passes.emplace_back());
        }
    }
    // The common sections are read last and decide the result alone, so missing technique sections
    // never make Read fail.
    return DPY_ShaderDef::Read(option);
}

// Names are read for each component count from index 0 up to the first empty one, so here a gap
// ends the list; a repeated name overwrites the earlier value.
void ShaderDef_D3DXEffect::ReadPass(SYS_Option& option, Pass& pass)
{
    pass.name = option.GetString("Name", "");
    for (int n = 1; n <= kMaxComponents; ++n)
    {
        const std::string prefix = kParameterPrefixes[n - 1];
        for (int k = 0; k < kMaxParameters; ++k)
        {
            const std::string parameter = option.GetString(Numbered(prefix + "Name", k), "");
            if (parameter.empty())
                break;
            std::vector<float> values(size_t(n), 0.0f);
            if (!option.GetVector(Numbered(prefix + "Value", k), values.data(), uint32_t(n)))
                values.assign(size_t(n), 0.0f);
            pass.parameters[size_t(n - 1)][parameter] = values;
        }
    }
    // Texture keys may have gaps: empty names and names the handler cannot find are skipped, and
    // nothing is read when no TextureHandler exists.
    TextureHandler* textures = TextureHandler::InstancePointer();
    for (int k = 0; k < kMaxPassTextures && textures; ++k)
    {
        const std::string textureName = option.GetString(Numbered("Texture", k), "");
        if (textureName.empty())
            continue;
        if (AbstractTexture* texture = textures->Get(textureName))
        {
            // Grown with nulls so that index k stays texture stage k, e.g. only "Texture2" gives
            // {null, null, texture}.
            if (pass.textures.size() <= size_t(k))
                pass.textures.resize(size_t(k) + 1, nullptr);
            pass.textures[size_t(k)] = texture;
        }
    }
}

// Sections are numbered by vector index, so gaps read by Read close up: sections 0 and 3 are
// written back as 0 and 1.
bool ShaderDef_D3DXEffect::Write(SYS_Option& option) const
{
    option.SetSection("D3DX_EFFECT");
    // A technique section that cannot be opened is skipped and makes the result false; a pass
    // section that fails is skipped without affecting it.
    bool opened = true;
    for (size_t i = 0; i < techniques.size(); ++i)
    {
        if (!option.SetSection(TechniqueSection(int(i))))
        {
            opened = false;
            continue;
        }
        option.SetString("Name", techniques[i].name);
        for (size_t j = 0; j < techniques[i].passes.size(); ++j)
            if (option.SetSection(PassSection(int(i), int(j))))
                WritePass(option, techniques[i].passes[j]);
    }
    // The common sections are written even after a failed technique.
    return DPY_ShaderDef::Write(option) && opened;
}

// Keys are numbered from 0 for each component count, in the map's name order and with no gaps,
// matching ReadPass's stop at the first empty name.
void ShaderDef_D3DXEffect::WritePass(SYS_Option& option, const Pass& pass)
{
    option.SetString("Name", pass.name);
    for (int n = 1; n <= kMaxComponents; ++n)
    {
        const std::string prefix = kParameterPrefixes[n - 1];
        int k = 0;
        for (const auto& [parameter, values] : pass.parameters[size_t(n - 1)])
        {
            option.SetString(Numbered(prefix + "Name", k), parameter);
            option.SetVector(Numbered(prefix + "Value", k), values.data(), uint32_t(n));
            ++k;
        }
    }
    // Every stage up to the last is written; a null stage is written as "NoTexture" so its index
    // keeps a name.
    for (size_t k = 0; k < pass.textures.size(); ++k)
        option.SetString(Numbered("Texture", int(k)), pass.textures[k] ? pass.textures[k]->Name() : "NoTexture");
}

// Zero by default, which Render treats as no limit.
uint32_t D3DXEffect::maxPasses = 0;

// The definition is held by reference and must outlive the effect. Without a DPY_Api instance no
// device signals are connected; the lambdas act only while an effect is loaded, and the scoped
// connections disconnect when the object is destroyed.
D3DXEffect::D3DXEffect(const ShaderDef_D3DXEffect& definition) : definition_(definition)
{
    if (DPY_Api* api = DPY_Api::InstancePointer())
    {
        lost_ = api->ConnectDeviceLost(
            [this]
            {
                if (effect_)
                    effect_->OnLostDevice();
            });
        reset_ = api->ConnectDeviceReset(
            [this]
            {
                if (effect_)
                    effect_->OnResetDevice();
            });
    }
}

D3DXEffect::~D3DXEffect()
{
    ReleaseEffect();
}

// Clearing the pointer lets Load and the destructor both call this without releasing twice.
void D3DXEffect::ReleaseEffect()
{
    if (effect_)
        effect_->Release();
    effect_ = nullptr;
}

// Every index yields the same descriptor; this effect's parameters are set through effect handles
// in Render.
const ConstantDescriptor* D3DXEffect::GetConstantDesc(int32_t) const
{
    return &kUnusedConstant;
}

// Rows 0 to 3 hold 1 in component pass, rows 4 to 7 hold 2 in component pass minus 4, rows 8 to 11
// hold 3; pass 6 gives {0,0,2,0}, and pass 13 wraps to row 1, {0,1,0,0}.
const std::array<float, 4>& D3DXEffect::MaskRow(uint32_t pass)
{
    static const std::array<float, 4> kRows[kMaskRows] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                                          {2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2},
                                                          {3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 3}};
    return kRows[pass % kMaskRows];
}

bool D3DXEffect::Load(DPY_EffectCompileContext& context, const std::string& effectName)
{
    // Reset and release come before compiling, so a failed load leaves no earlier effect bound;
    // only the file part of effectName is used.
    technique_ = -1;
    ReleaseEffect();
    std::string file, technique;
    SplitName(effectName, file, technique);
    if (!context.CreateD3DXEffect(file, &effect_) || definition_.techniques.empty())
        return false;
    technique_ = 0;
    BindParameters();
    return true;
}

void D3DXEffect::BindParameters()
{
    // Rebuilt from scratch so that a reload never keeps handles of a released effect.
    materials_.clear();
    globals_.clear();
    multipassMask_ = nullptr;
    if (technique_ < 0 || !effect_ || definition_.techniques.empty())
        return;
    const GPU::EffectDesc description = effect_->GetDesc();
    const std::vector<ShaderDef_D3DXEffect::Pass>& passes = definition_.techniques[0].passes;
    DPY_ShaderConstantDictionary& dictionary = DPY_ShaderConstantDictionary::Instance();
    for (uint32_t i = 0; i < description.Parameters; ++i)
    {
        const GPU::EffectHandle handle = effect_->GetParameter(i);
        GPU::EffectParameterDesc parameter;
        if (effect_->GetParameterDesc(handle, &parameter) != GPU::S_OK || parameter.Type != GPU::PT_FLOAT)
            continue;
        const int32_t index = dictionary.GetIndex(parameter.Name);
        // The dictionary index decides the role: the multipass mask, a global below
        // kGlobalConstantCount, or otherwise a candidate material value.
        if (index == g_MultipassMask)
            multipassMask_ = handle;
        else if (index < kGlobalConstantCount)
            globals_.push_back({index, handle});
        else if (parameter.Rows == 1 && parameter.Columns >= 1 && parameter.Columns <= 4 && !passes.empty())
        {
            const size_t n = parameter.Columns;
            MaterialParameter* material = nullptr;
            for (size_t p = 0; p < passes.size(); ++p)
            {
                const auto& values = passes[p].parameters[n - 1];
                const auto found = values.find(parameter.Name);
                if (found == values.end())
                    continue;
                // Created on the first pass that names the parameter, sized components times
                // passes, so a parameter named by no pass gets no entry; a 3-component parameter
                // found in passes 0 and 2 of three gets 9 floats, with pass 1's three left at
                // zero.
                if (!material)
                    material = &materials_.emplace_back(
                        MaterialParameter{handle, int32_t(n), std::vector<float>(n * passes.size(), 0.0f)});
                // Pass p's values start at p times n; the pointer stays valid because no other
                // entry is added inside this loop.
                std::copy(found->second.begin(), found->second.end(), material->values.begin() + long(p * n));
            }
        }
    }
    DPY_ShaderConstantDictionary::Release();
}

// Draws the smaller of the effect's and technique 0's pass counts, further capped by a nonzero
// maxPasses: 4 effect passes, 3 defined and maxPasses 2 draw passes 0 and 1.
void D3DXEffect::Render(RenderStrategy& strategy, uint32_t, const DPY_ShaderDef*, const ShaderConstants*)
{
    if (!effect_)
        return;
    if (const DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
        handler && handler->extraTextureStage >= 0)
        SetStageTexture(handler->extraTexture, uint32_t(handler->extraTextureStage));
    uint32_t passCount = 0;
    // When Begin fails nothing is drawn and End is not called.
    if (effect_->Begin(&passCount, 0) != GPU::S_OK)
        return;
    // Globals are uploaded once per draw, each with the float count between its offset and the
    // next index's offset.
    if (const DPY_ShaderGlobalConstantStorage* storage = DPY_ShaderGlobalConstantStorage::InstancePointer())
        for (const GlobalParameter& global : globals_)
            effect_->SetFloatArray(global.handle, storage->At(global.index),
                                   GlobalConstantOffset(global.index + 1) - GlobalConstantOffset(global.index));
    const std::vector<ShaderDef_D3DXEffect::Pass>& passes = definition_.techniques[0].passes;
    uint32_t end = std::min<uint32_t>(passCount, uint32_t(passes.size()));
    if (maxPasses != 0)
        end = std::min(end, maxPasses);
    for (uint32_t p = 0; p < end; ++p)
    {
        // A skipped pass is never begun, so none of its values or textures are set.
        if (strategy.SkipPass(int32_t(p)))
            continue;
        effect_->BeginPass(p);
        for (size_t k = 0; k < passes[p].textures.size(); ++k)
            SetStageTexture(passes[p].textures[k], uint32_t(k));
        // Each material gets its slice for this pass, starting at p times components.
        for (const MaterialParameter& material : materials_)
            effect_->SetFloatArray(material.handle, material.values.data() + p * size_t(material.components),
                                   uint32_t(material.components));
        if (multipassMask_)
            effect_->SetVector(multipassMask_, MaskRow(p).data());
        // Values changed inside an open pass reach the device only through CommitChanges, so it
        // must follow every set and precede the draw.
        effect_->CommitChanges();
        strategy.Render(int32_t(p));
        effect_->EndPass();
    }
    effect_->End();
}
} // namespace DPY

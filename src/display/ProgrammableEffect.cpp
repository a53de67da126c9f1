/*
 * Builds an effect's pixel shader, and one vertex shader per bone count, from a fragment linker,
 * with a compile fallback for the pixel shader, then binds them with their constants for drawing.
 * Each shader's constant table becomes per-set register tables, default values and bindings to
 * global constants. Merge gathers all shaders' non-global constants into merged_, keyed by
 * constant index, keeping the register each shader uses in its own column. Load must pick the
 * pixel shader first, because vertex fragments are named after its profile; vertex shaders for
 * more than zero bones are linked on first Render. Render fills upload arrays from defaults,
 * globals and material constants, sets device state, draws pass 0 through the strategy and unbinds
 * the shaders.
 */
#include "display/ProgrammableEffect.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/EffectCompileContext.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDef.h"
#include "display/ShaderHandler.h"
#include "display/Texture.h"
#include "display/VertexBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FragmentLinker.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderCode.h"

#include <algorithm>
#include <cstring>

namespace
{
// Constant index -1 marks register gaps, which Merge skips.
const DPY_ProgrammableShaderDefDx9_ABC::RegisterEntry kEmptyRegister = {4, -1, 0};
// Columns of MergedEntry::positions: 0 for the pixel shader, 1 + boneCount for each vertex shader,
// so 2 bones use column 3.
constexpr int32_t kPixelColumn = 0;

int32_t VertexColumn(int32_t boneCount)
{
    return 1 + boneCount;
}
} // namespace

DPY_ProgrammableShaderDefDx9_ABC::~DPY_ProgrammableShaderDefDx9_ABC()
{
    ReleaseShader();
}

void DPY_ProgrammableShaderDefDx9_ABC::ReleaseShader()
{
    // The pointer is nulled so ReleaseShader can run again from Reset or CreateStage.
    if (shader)
        shader->Release();
    shader = nullptr;
}

void DPY_ProgrammableShaderDefDx9_ABC::ReadConstantTable(const GPU::ShaderCode& code)
{
    // Cleared so a rebuilt shader keeps no entries from its previous code.
    globalBindings.clear();
    for (auto& table : registers)
        table.clear();
    DPY_ShaderConstantDictionary& dictionary = DPY_ShaderConstantDictionary::Instance();
    for (const GPU::ShaderConstant& constant : code.constants)
    {
        // Constants outside the register sets, or with no registers, are not recorded.
        if (constant.set >= GPU::REGSET_NONE || constant.registerCount == 0)
            continue;
        std::vector<RegisterEntry>& table = registers[size_t(constant.set)];
        // Each table grows to cover the constant's registers, with gaps filled by empty entries. A
        // constant at register 5 with 3 registers makes the table at least 8 long, but only entry
        // 5 holds it.
        const uint32_t end = constant.registerIndex + constant.registerCount;
        if (table.size() < end)
            table.resize(end, kEmptyRegister);
        // A sampler's key is its register index, which is the stage WriteMaterial looks samplers
        // up by; other constants are keyed by name through the dictionary.
        const int32_t key =
            constant.set == GPU::REGSET_SAMPLER ? int32_t(constant.registerIndex) : dictionary.GetIndex(constant.name);
        table[constant.registerIndex] = {int32_t(constant.set), key, int32_t(constant.registerCount)};
        // Float constants keyed below kGlobalConstantCount are globals: FillUploads copies them
        // through globalBindings, and Merge skips them.
        if (constant.set == GPU::REGSET_FLOAT4 && key < DPY::kGlobalConstantCount)
            globalBindings.push_back({key, int32_t(constant.registerIndex)});
    }
    DPY_ShaderConstantDictionary::Release();

    // Sized after every table is final, so each target below fits: four values per float or int
    // register and one per bool register.
    floatDefaults.assign(registers[GPU::REGSET_FLOAT4].size() * 4, 0.0f);
    intDefaults.assign(registers[GPU::REGSET_INT4].size() * 4, 0);
    boolDefaults.assign(registers[GPU::REGSET_BOOL].size(), 0);
    for (const GPU::ShaderConstant& constant : code.constants)
        for (uint32_t r = 0; r < constant.registerCount; ++r)
        {
            const uint32_t target = constant.registerIndex + r;
            const size_t components = constant.set == GPU::REGSET_BOOL ? 1 : std::min<size_t>(constant.columns, 4);
            // Defaults hold four values per register, of which the first min(columns, 4) are used,
            // or one for bools. A three-column float at register 2 with defaults 1, 2, 3, 0 sets
            // floatDefaults 8..10 to 1, 2, 3.
            for (size_t c = 0; c < components && (r * 4 + c) < constant.defaults.size(); ++c)
            {
                const float value = constant.defaults[r * 4 + c];
                if (constant.set == GPU::REGSET_FLOAT4)
                    floatDefaults[target * 4 + c] = value;
                else if (constant.set == GPU::REGSET_INT4)
                    intDefaults[target * 4 + c] = int32_t(value);
                else if (constant.set == GPU::REGSET_BOOL)
                    boolDefaults[target] = value != 0.0f;
            }
        }
}

bool DPY_ProgrammableShaderDefDx9_ABC::CreateStage(const std::vector<uint8_t>& bytes, bool vertex)
{
    // On any failure below, shader stays null.
    ReleaseShader();
    GPU::ShaderCode code;
    if (!code.Deserialize(bytes.data(), bytes.size()))
        return SYS::Fail(SYS::Error, 404, "DPY: linked shader code does not read back");
    // The constant table is read from the same bytes the device is given.
    ReadConstantTable(code);
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return SYS::Fail(SYS::Error, 404, "DPY: no device for a shader");
    const GPU::HRESULT made = vertex ? device->CreateVertexShader(bytes.data(), bytes.size(), &shader)
                                     : device->CreatePixelShader(bytes.data(), bytes.size(), &shader);
    if (made != GPU::S_OK)
    {
        // A failed creation leaves no shader for ReleaseShader to release.
        shader = nullptr;
        return SYS::Fail(SYS::Error, 404, "DPY: the device refuses a %s shader", vertex ? "vertex" : "pixel");
    }
    return true;
}

DPY_ProgrammableEffectDefDx9::Source::~Source()
{
    Close();
}

void DPY_ProgrammableEffectDefDx9::Source::Close()
{
    if (linker_)
        linker_->Release();
    linker_ = nullptr;
    // Back to -1, so CompileVertexShader does nothing until a pixel shader is chosen again.
    pixelLevel = -1;
}

bool DPY_ProgrammableEffectDefDx9::Source::Open(DPY_EffectCompileContext& context, const std::string& file,
                                                const std::string& technique)
{
    // A failed open leaves no linker, so both Compile methods produce nothing.
    Close();
    linker_ = context.CreateFragmentLinker(file);
    if (!linker_)
        return SYS::Fail(SYS::Error, 404, "Effect file not loaded: %s", file.c_str());
    context_ = &context;
    file_ = file;
    technique_ = technique;
    return true;
}

bool DPY_ProgrammableEffectDefDx9::Source::LinkFragments(const std::vector<std::string>& names,
                                                         const std::string& profile, std::vector<uint8_t>& code) const
{
    std::vector<GPU::FragmentHandle> handles;
    for (const std::string& fragment : names)
        handles.push_back(linker_->GetFragmentHandleByName(fragment));
    std::string errors;
    // code is only used when linking succeeds.
    if (linker_->LinkShader(profile, handles, &code, &errors) == GPU::S_OK)
        return true;
    SYS::Report(SYS::Warning, 404, "DPY: %s:%s does not link for %s: %s", file_.c_str(), technique_.c_str(),
                profile.c_str(), errors.c_str());
    return false;
}

std::vector<uint8_t> DPY_ProgrammableEffectDefDx9::Source::CompilePixelShader()
{
    std::vector<uint8_t> code;
    const DPY_Api* api = DPY_Api::InstancePointer();
    // Capped at level 6, ps_3_0; 0 without an API or linker, so both loops are skipped. At level
    // 5, technique_ps_2_0 is tried first, then ps_1_4 down to ps_1_1.
    const int32_t top = api && linker_ ? std::min(api->PixelShaderLevel(), 6) : 0;
    for (int32_t level = top; level >= 1; --level)
    {
        const std::string name = technique_ + "_" + PixelProfile(level);
        // Only names present as fragments are linked, highest level first.
        if (linker_->GetFragmentHandleByName(name) && LinkFragments({name}, PixelProfile(level), code))
        {
            pixelLevel = level;
            return code;
        }
    }
    std::string text;
    GPU::EffectDescription effect;
    std::string errors;
    // The fallback compiles the effect text's function of the same name. context_ is only reached
    // when top is at least 1, which needs a linker, and so a successful Open that set context_.
    if (top >= 1 && context_->ReadEffectText(file_, text) &&
        context_->Compiler().ReadEffect(text, context_->CompilerMacros(), &context_->Include(), effect, errors))
        for (int32_t level = top; level >= 1; --level)
        {
            GPU::ShaderCode compiled;
            const std::string function = technique_ + "_" + PixelProfile(level);
            if (!effect.FindFunction(function) ||
                !context_->Compiler().Compile(effect, {function, {}}, PixelProfile(level), compiled, errors))
                continue;
            pixelLevel = level;
            // Serialized like the linker's output, so CreateStage reads both the same way.
            return compiled.Serialize();
        }
    // pixelLevel stays -1 and the code is empty.
    SYS::Report(SYS::Error, 404, "%s:%s: No pixel shader found", file_.c_str(), technique_.c_str());
    return {};
}

std::vector<uint8_t> DPY_ProgrammableEffectDefDx9::Source::CompileVertexShader(int32_t boneCount)
{
    std::vector<uint8_t> code;
    if (!linker_ || pixelLevel < 1)
        return code;
    const DPY_Api* api = DPY_Api::InstancePointer();
    // Capped at 3, vs_3_0.
    const int32_t top = api ? std::min(api->VertexShaderLevel(), 3) : 0;
    const std::string pixelProfile = PixelProfile(pixelLevel);
    for (int32_t level = top; level >= 1; --level)
    {
        const std::string profile = VertexProfile(level);
        // With technique T, vs_2_0, ps_2_0 and 2 bones, this links VertexTransform_2Bones_vs_2_0
        // with T_vs_2_0_ps_2_0.
        const std::string fragment = technique_ + "_" + profile + "_" + pixelProfile;
        if (!linker_->GetFragmentHandleByName(fragment))
            continue;
        const std::string transform = std::string(TransformName(boneCount)) + "_" + profile;
        if (!linker_->GetFragmentHandleByName(transform))
        {
            SYS::Report(SYS::Error, 404, "%s (%s): No transform shader module found", technique_.c_str(),
                        transform.c_str());
            continue;
        }
        // The transform fragment comes first in the link.
        if (LinkFragments({transform, fragment}, profile, code))
            return code;
    }
    SYS::Report(SYS::Error, 404, "%s:%s: No vertex shader found", file_.c_str(), technique_.c_str());
    return {};
}

DPY_ProgrammableEffectDefDx9::DPY_ProgrammableEffectDefDx9() : pixel_(new DPY_PixelShaderDefDx9)
{
    // One vertex definition for each bone-count slot.
    for (auto& vertex : vertex_)
        vertex.reset(new DPY_VertexShaderDefDx9);
}

DPY_ProgrammableEffectDefDx9::~DPY_ProgrammableEffectDefDx9() = default;

const char* DPY_ProgrammableEffectDefDx9::PixelProfile(int32_t level)
{
    static const char* const kProfiles[] = {"", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_3_0"};
    // Levels outside the table give an empty profile.
    return level >= 0 && level <= 6 ? kProfiles[level] : "";
}

const char* DPY_ProgrammableEffectDefDx9::VertexProfile(int32_t level)
{
    static const char* const kProfiles[] = {"", "vs_1_1", "vs_2_0", "vs_3_0"};
    return level >= 0 && level <= 3 ? kProfiles[level] : "";
}

const char* DPY_ProgrammableEffectDefDx9::TransformName(int32_t boneCount)
{
    static const char* const kNames[] = {"VertexTransform", "VertexTransform_1Bone", "VertexTransform_2Bones",
                                         "VertexTransform_3Bones", "VertexTransform_4Bones"};
    return boneCount >= 0 && boneCount <= kMaxBones ? kNames[boneCount] : "";
}

const DPY::ConstantDescriptor* DPY_ProgrammableEffectDefDx9::GetConstantDesc(int32_t index) const
{
    // The descriptor is read as three fields of registerSet's size, starting at registerSet.
    static_assert(sizeof(MergedEntry::registerSet) * 3 == sizeof(DPY::ConstantDescriptor));
    // The first register set holding the index with a non-negative ordinal wins; otherwise
    // kUnusedConstant.
    for (const auto& set : merged_)
        if (const auto found = set.find(index); found != set.end() && found->second.ordinal >= 0)
            return reinterpret_cast<const DPY::ConstantDescriptor*>(&found->second.registerSet);
    return &kUnusedConstant;
}

void DPY_ProgrammableEffectDefDx9::Reset()
{
    name.clear();
    pixel_->ReleaseShader();
    for (auto& vertex : vertex_)
        vertex->ReleaseShader();
    for (auto& set : merged_)
        set.clear();
    // Slot counters restart, so a reload numbers constants from 0.
    slots_.fill(0);
    pixelUploads_.clear();
    vertexUploads_.clear();
}

bool DPY_ProgrammableEffectDefDx9::Load(DPY_EffectCompileContext& context, const std::string& effectName)
{
    Reset();
    std::string file, technique;
    SplitName(effectName, file, technique);
    if (!source_.Open(context, file, technique))
        return false;
    const std::vector<uint8_t> pixelCode = source_.CompilePixelShader();
    // The pixel shader is merged into column 0 only if it was created.
    if (!pixelCode.empty() && pixel_->Create(pixelCode))
        Merge(*pixel_, kPixelColumn);
    // The zero-bone vertex shader is linked now; name is set only when both shaders exist.
    if (!LinkVertexShader(0) || !pixel_->shader)
        return false;
    name = effectName;
    return true;
}

bool DPY_ProgrammableEffectDefDx9::LinkVertexShader(int32_t boneCount)
{
    const std::vector<uint8_t> code = source_.CompileVertexShader(boneCount);
    // Render checks boneCount against kMaxBones before it calls this.
    DPY_VertexShaderDefDx9& vertex = *vertex_[size_t(boneCount)];
    if (code.empty() || !vertex.Create(code))
        return false;
    Merge(vertex, VertexColumn(boneCount));
    return true;
}

void DPY_ProgrammableEffectDefDx9::Merge(const DPY_ProgrammableShaderDefDx9_ABC& shader, int32_t column)
{
    for (size_t set = 0; set < shader.registers.size(); ++set)
        for (size_t reg = 0; reg < shader.registers[set].size(); ++reg)
        {
            const DPY_ProgrammableShaderDefDx9_ABC::RegisterEntry& entry = shader.registers[set][reg];
            // Register gaps and global float constants are skipped.
            if (entry.constantIndex < 0 ||
                (set == GPU::REGSET_FLOAT4 && entry.constantIndex < DPY::kGlobalConstantCount))
                continue;
            MergedEntry& merged = merged_[set][entry.constantIndex];
            // A negative ordinal marks an entry just made by operator[]. It takes the next slot of
            // its set and an ordinal equal to the map's size, so the first gets 1. Constants A
            // with 4 registers then B with 1 get slots 0 and 4, and slots_ becomes 5. A constant
            // seen again from another shader only gains a position in that column.
            if (merged.ordinal < 0)
            {
                merged.registerSet = entry.registerSet;
                merged.slot = slots_[set];
                merged.registerCount = entry.registerCount;
                merged.ordinal = int32_t(merged_[set].size());
                slots_[set] += entry.registerCount;
            }
            merged.positions[size_t(column)] = int32_t(reg);
        }
}

void DPY_ProgrammableEffectDefDx9::FillUploads(const DPY_ProgrammableShaderDefDx9_ABC& shader,
                                               std::vector<float>& uploads)
{
    // Starts from the defaults, so uploads hold four floats per float register of the shader.
    uploads = shader.floatDefaults;
    const DPY_ShaderGlobalConstantStorage* globals = DPY_ShaderGlobalConstantStorage::InstancePointer();
    if (!globals)
        return;
    for (const DPY_ProgrammableShaderDefDx9_ABC::GlobalBinding& binding : shader.globalBindings)
    {
        // The copy stops at the array's end: a shader may read fewer registers than the constant has.
        const size_t first = size_t(binding.firstRegister) * 4;
        // extent is the global constant's length in floats. With firstRegister 10 (float 40), 48
        // upload floats and extent 16, only 8 floats, two registers, are copied.
        const size_t extent =
            DPY::GlobalConstantOffset(binding.globalIndex + 1) - DPY::GlobalConstantOffset(binding.globalIndex);
        if (first >= uploads.size())
            continue;
        const size_t count = std::min(extent, uploads.size() - first);
        std::memcpy(uploads.data() + first, globals->At(binding.globalIndex), count * sizeof(float));
    }
}

void DPY_ProgrammableEffectDefDx9::WriteMaterial(const DPY::ShaderConstants& constants, int32_t vertexColumn)
{
    const auto& floats = merged_[GPU::REGSET_FLOAT4];
    for (const DPY::ShaderConstants::Float4Entry& constant : constants.Constants())
    {
        const auto found = floats.find(int32_t(constant.index));
        // Only non-global constants the effect knows are written.
        if (constant.index < uint32_t(DPY::kGlobalConstantCount) || found == floats.end())
            continue;
        const auto write = [&](std::vector<float>& uploads, int32_t position)
        {
            // Written at the register each of the pixel shader and the current vertex shader uses,
            // when it has one and it fits. Position 3 writes floats 12..15 and needs at least 16.
            if (position >= 0 && size_t(position) * 4 + 4 <= uploads.size())
                std::copy(constant.value.begin(), constant.value.end(), uploads.begin() + position * 4);
        };
        write(pixelUploads_, found->second.positions[kPixelColumn]);
        write(vertexUploads_, found->second.positions[size_t(vertexColumn)]);
    }
    const auto& samplers = merged_[GPU::REGSET_SAMPLER];
    for (const DPY::ShaderConstants::SamplerEntry& sampler : constants.Samplers())
    {
        const auto found = samplers.find(int32_t(sampler.stage));
        // A texture is set only for a stage the pixel shader samples.
        if (found != samplers.end() && found->second.positions[kPixelColumn] >= 0)
            DPY::SetStageTexture(sampler.texture, sampler.stage);
    }
}

void DPY_ProgrammableEffectDefDx9::Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                                          const DPY::ShaderConstants* constants)
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    device->SetPixelShader(pixel_->shader);
    // Rebuilt on every Render from the current defaults and globals.
    pixelUploads_.clear();
    if (pixel_->shader)
        FillUploads(*pixel_, pixelUploads_);

    // The bone count comes from the vertex format's blend matrices and picks the vertex shader and
    // its column.
    const int32_t boneCount = int32_t(DPY_VertexBuffer::GetBlendMatrixCount(fvf));
    vertexUploads_.clear();
    // Reported once per effect; the pixel shader is unset and nothing is drawn.
    if (boneCount > kMaxBones)
    {
        // Beyond the five transforms: nothing this effect can draw.
        if (!tooManyBonesReported_)
            SYS::Report(SYS::Error, 404, "DPY: %s cannot draw %d bones", name.c_str(), boneCount);
        tooManyBonesReported_ = true;
        device->SetPixelShader(nullptr);
        return;
    }
    DPY_VertexShaderDefDx9& vertex = *vertex_[size_t(boneCount)];
    // Linked on first use; while linking fails, the vertex shader is null, there are no vertex
    // uploads, and the link is tried again on each Render.
    if (!vertex.shader)
        LinkVertexShader(boneCount);
    device->SetVertexShader(vertex.shader);
    if (vertex.shader)
        FillUploads(vertex, vertexUploads_);

    if (definition)
        WriteMaterial(definition->constants, VertexColumn(boneCount));
    // Per-call constants are written after the definition's, so they win at shared registers.
    if (constants)
        WriteMaterial(*constants, VertexColumn(boneCount));
    // Set after the material samplers, so the handler's texture wins at its stage.
    if (const DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
        handler && handler->extraTextureStage >= 0)
        DPY::SetStageTexture(handler->extraTexture, uint32_t(handler->extraTextureStage));

    // All registers are sent from register 0 in one call, size/4 of them.
    if (pixelUploads_.size() >= 4)
        device->SetPixelShaderConstantF(0, pixelUploads_.data(), uint32_t(pixelUploads_.size() / 4));
    if (vertexUploads_.size() >= 4)
        device->SetVertexShaderConstantF(0, vertexUploads_.data(), uint32_t(vertexUploads_.size() / 4));

    const DPY::Driver* driver = DPY::Driver::InstancePointer();
    const bool fog = driver && driver->GetFogMode() != 0;
    // Fixed-function fog is turned off while drawing and back on afterwards, only when the driver
    // has a fog mode.
    if (fog)
        device->SetRenderState(GPU::RS_FOGENABLE, 0);
    GPU::Caps caps;
    device->GetDeviceCaps(&caps);
    // Every stage the device reports reads the texture coordinate set of its own number.
    for (uint32_t stage = 0; stage < caps.MaxTextureBlendStages; ++stage)
        device->SetTextureStageState(stage, GPU::TSS_TEXCOORDINDEX, stage);

    // Only pass 0 is asked for; the strategy decides what it draws.
    strategy.Render(0);

    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    if (fog)
        device->SetRenderState(GPU::RS_FOGENABLE, 1);
}

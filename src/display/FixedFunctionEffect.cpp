/*
 * Draws a shader through the fixed-function texture stages chosen by the effect's preset, with no
 * vertex or pixel shader. Render turns the shaders off, sets up vertex blending from the vertex
 * format and gathers the sampler textures into an eight-slot array. ApplyPreset hands that array
 * to one Apply routine per preset, and the strategy then draws pass 0 only. Afterwards Render
 * disables stage 1, undoes the blend states, and undoes whatever the toon or picking preset
 * changed. The picking preset keeps the driver states it overrides in stateChange_, which Render
 * resets after the draw to put them back. The effect-constant table is shared by every instance of
 * the file, and each construction renumbers it from the dictionary.
 */
#include "display/FixedFunctionEffect.h"

#include "display/Api.h"
#include "display/Color.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDef.h"
#include "display/Texture.h"
#include "display/VertexBuffer.h"
#include "math/SPM/Camera.h"

#include <algorithm>

using namespace GPU;

namespace
{
// Packed with every channel full. The helpers take this value to mean "no colour" and then skip
// the texture-factor stage entirely.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// Blue alone: what picking reads back from an interface surface.
constexpr uint32_t kPickingFactor = 0x000000FF;

// The effect constants the presets read, numbered by the dictionary on first construction.
struct EffectConstant
{
    const char* name;
    DPY::ConstantDescriptor descriptor;
    // Stays -1 until a dictionary numbers the name. Lookups never match -1.
    int32_t index;
};
// This table is file-level and mutable, so every instance reads the numbers written by the most
// recent construction. Both entries use register set 2, one register each, at registers 0 and 1.
EffectConstant effectConstants[] = {
    {"vTextureOffset", {2, 0, 1}, -1},
    {"vToonDirection", {2, 1, 1}, -1},
};
// These are row numbers into effectConstants and must follow its order: row 0 is "vTextureOffset"
// and row 1 is "vToonDirection".
enum : size_t
{
    kTextureOffset,
    kToonDirection,
};

void SetColorStage(Device& device, uint32_t stage, uint32_t operation, uint32_t argument1, uint32_t argument2)
{
    device.SetTextureStageState(stage, TSS_COLOROP, operation);
    device.SetTextureStageState(stage, TSS_COLORARG1, argument1);
    device.SetTextureStageState(stage, TSS_COLORARG2, argument2);
}

void SetAlphaStage(Device& device, uint32_t stage, uint32_t operation, uint32_t argument1, uint32_t argument2)
{
    device.SetTextureStageState(stage, TSS_ALPHAOP, operation);
    device.SetTextureStageState(stage, TSS_ALPHAARG1, argument1);
    device.SetTextureStageState(stage, TSS_ALPHAARG2, argument2);
}

// In the fixed pipeline, a stage whose colour operation is disabled ends the cascade, so the
// stages after it are not run either.
void DisableStage(Device& device, uint32_t stage)
{
    device.SetTextureStageState(stage, TSS_COLOROP, TOP_DISABLE);
    device.SetTextureStageState(stage, TSS_ALPHAOP, TOP_DISABLE);
}

// Selects coordinate set 0 and switches the stage's texture transform off. This clears any offset
// or generated-coordinate transform an earlier draw left on that stage.
void UntransformedCoordinates(Device& device, uint32_t stage)
{
    device.SetTextureStageState(stage, TSS_TEXCOORDINDEX, 0);
    device.SetTextureStageState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
}

void SetTextureFactor(Device& device, uint32_t color)
{
    device.SetRenderState(RS_TEXTUREFACTOR, color);
}

// The stage's alpha: the plain operation on one argument without colour, else the colour's alpha
// modulating the other argument.
void SetAlphaWithColor(Device& device, uint32_t stage, uint32_t color, uint32_t plainOperation, uint32_t plainArgument,
                       uint32_t modulated)
{
    // With white, the alpha only passes through. For example, the envmap preset's stage 2 then
    // selects the current alpha unchanged.
    if (color == kOpaqueWhite)
    {
        SetAlphaStage(device, stage, plainOperation, plainArgument, plainArgument);
        return;
    }
    // Only the alpha operation is set here; the stage's colour operation stays as the caller left
    // it. The colour becomes the texture factor, so its alpha scales the result.
    SetAlphaStage(device, stage, TOP_MODULATE, TA_TFACTOR, modulated);
    SetTextureFactor(device, color);
}

// Textures 0 and 1 on their stages, the first modulated by the vertex colour.
void BindTwoTexturesOverDiffuse(Device& device, const DPY_FixedFunctionEffectDefDx9::TextureArray& textures)
{
    // Only stage 0's operations and coordinates are set. Texture 1 is bound, but the caller
    // decides how stage 1 combines it.
    DPY::SetStageTexture(textures[0], 0);
    DPY::SetStageTexture(textures[1], 1);
    SetColorStage(device, 0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    SetAlphaStage(device, 0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    UntransformedCoordinates(device, 0);
}

// The float4 of an effect constant in the constants, zero when absent.
std::array<float, 4> EffectConstantValue(const DPY::ShaderConstants* constants, size_t row)
{
    // The first entry whose index equals the row's dictionary number wins. Null constants give
    // zero, and so does a row no entry matches.
    if (constants)
        for (const DPY::ShaderConstants::Float4Entry& entry : constants->Constants())
            if (int32_t(entry.index) == effectConstants[row].index)
                return entry.value;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// Texture coordinates shifted by "vTextureOffset"'s x and y; no transform without a shift.
void ApplyTextureOffset(Device& device, uint32_t stage, const DPY::ShaderConstants* constants)
{
    const std::array<float, 4> offset = EffectConstantValue(constants, kTextureOffset);
    // Coordinate set 0 is selected even when nothing is shifted. Any nonzero x or y, however
    // small, turns the transform on.
    device.SetTextureStageState(stage, TSS_TEXCOORDINDEX, 0);
    if (offset[0] == 0.0f && offset[1] == 0.0f)
    {
        device.SetTextureStageState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
        return;
    }
    // With a two-component count, (u, v) goes through the matrix as (u, v, 1), so the third row
    // translates. For example, an offset of (0.25, 0) moves u = 0.5 to 0.75.
    Matrix transform = Matrix::Identity();
    transform.m[2][0] = offset[0];
    transform.m[2][1] = offset[1];
    device.SetTransform(TS_TEXTURE0 + stage, transform);
    device.SetTextureStageState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
}

// The camera-space normal as texture coordinates through a 2-component transform.
void UseCameraSpaceNormal(Device& device, uint32_t stage, const Matrix& transform)
{
    // The generated normal replaces the vertex's own coordinates on this stage. The transform's
    // first two outputs then become u and v.
    device.SetTextureStageState(stage, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACENORMAL);
    device.SetTransform(TS_TEXTURE0 + stage, transform);
    device.SetTextureStageState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
}

// The sphere-map lookup: (0.5 x + 0.5, -0.5 y + 0.5). A generated normal has three coordinates and w 1,
// so the offset sits in the fourth row, where a pair of texture coordinates would have it in the third.
Matrix SphereMapTransform()
{
    // Worked through: normal (1, 0, 0) maps to (1, 0.5), normal (0, 1, 0) maps to (0.5, 0), and a
    // normal facing the camera maps to the centre (0.5, 0.5).
    Matrix transform;
    transform.m[0][0] = 0.5f;
    transform.m[1][1] = -0.5f;
    transform.m[2][2] = 1.0f;
    transform.m[3][0] = 0.5f;
    transform.m[3][1] = 0.5f;
    transform.m[3][3] = 1.0f;
    return transform;
}

// u is the world normal's dot product with the toon direction's at axis: the camera's world
// rotation (x mirrored as the view mirrors it) followed by the basis (a, Y less its part along a, a x Y).
Matrix ToonTransform(const DPY::ShaderConstants* constants)
{
    // The constant's x, y and z are taken as pitch, yaw and roll. When no "vToonDirection" is
    // supplied, all three angles are zero.
    const std::array<float, 4> direction = EffectConstantValue(constants, kToonDirection);
    SPM::Mtx3 rotation;
    rotation.SetPitchYawRoll(direction[0], direction[1], direction[2]);
    const SPM::V3d a = rotation.at;
    // b's y term, a.x² + a.z², equals 1 - a.y² only when a has unit length. For example, with a =
    // (0, 0, 1), b comes out as (0, 1, 0) and c as (1, 0, 0).
    const SPM::V3d b(-a.x * a.y, a.x * a.x + a.z * a.z, -a.z * a.y);
    const SPM::V3d c(a.z, 0.0f, -a.x);
    SPM::Mtx3 basis;
    // a, b and c become the columns of basis: each of right, up and at takes one component from
    // each vector.
    basis.right = SPM::V3d(a.x, b.x, c.x);
    basis.up = SPM::V3d(a.y, b.y, c.y);
    basis.at = SPM::V3d(a.z, b.z, c.z);
    SPM::Mtx3 camera = SPM::Mtx3::GetIdentity();
    // Without a current render target or a camera, the identity rotation is used instead of a
    // camera rotation.
    if (DPY_RenderTarget* target = DPY::CurrentRenderTarget)
        if (SPM::Camera* view = target->Camera())
            camera = view->Node.GetWorldMatrix().rot;
    camera.right = -camera.right;
    const SPM::Mtx3 product = camera * basis;
    Matrix transform;
    // Only the upper 3×3 part and w are filled. Unlike the sphere map, there is no fourth-row
    // offset, so u is not shifted.
    const SPM::V3d rows[3] = {product.right, product.up, product.at};
    for (int row = 0; row < 3; ++row)
    {
        transform.m[row][0] = rows[row].x;
        transform.m[row][1] = rows[row].y;
        transform.m[row][2] = rows[row].z;
    }
    transform.m[3][3] = 1.0f;
    return transform;
}

// The fixed pipeline derives the last weight from the others, so n bones need n - 1 weights; for
// example, 3 bones give VBF_2WEIGHTS. A count of 1, or above 4, switches blending off.
uint32_t VertexBlendMode(int32_t boneCount)
{
    switch (boneCount)
    {
    case 2:
        return VBF_1WEIGHTS;
    case 3:
        return VBF_2WEIGHTS;
    case 4:
        return VBF_3WEIGHTS;
    default:
        return VBF_DISABLE;
    }
}

// g_cConstColor packed; opaque white means no colour.
uint32_t ConstantColor()
{
    // Without global constant storage the effect draws uncoloured, because white makes every
    // preset skip the factor stages.
    const DPY_ShaderGlobalConstantStorage* storage = DPY_ShaderGlobalConstantStorage::InstancePointer();
    if (!storage)
        return kOpaqueWhite;
    const float* value = storage->At(DPY::g_cConstColor);
    return DPY::Color(value[0], value[1], value[2], value[3]).ToARGB();
}
} // namespace

// Saves the cull mode, the depth comparison, the depth test, depth writes and both blend factors.
// It then forces the picking states, with blend factors one and zero, so the draw replaces the
// target's colour instead of blending with it.
DPY_FixedFunctionEffectDefDx9::InterfacePickingStateChange::InterfacePickingStateChange()
{
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    cull_ = driver.GetCullMode();
    comparison_ = driver.GetZFunc();
    depthTest_ = driver.GetZEnable();
    depthWrite_ = driver.GetZWriteEnable();
    sourceBlend_ = driver.sourceBlend;
    destinationBlend_ = driver.destinationBlend;
    driver.SetZWriteEnable(true);
    driver.SetZEnable(true);
    driver.SetZFunc(1);
    driver.SetCullMode(DPY::kCullNone);
    driver.sourceBlend = DPY::kBlendOne;
    driver.destinationBlend = DPY::kBlendZero;
    // The blend factors are plain fields on the driver, so nothing reaches the device until
    // ApplyBlend pushes them.
    driver.ApplyBlend();
}

DPY_FixedFunctionEffectDefDx9::InterfacePickingStateChange::~InterfacePickingStateChange()
{
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    // Cull mode, depth comparison, depth test and depth writes are always written back.
    driver.SetCullMode(cull_);
    driver.SetZFunc(comparison_);
    driver.SetZEnable(depthTest_);
    driver.SetZWriteEnable(depthWrite_);
    // Blend factors are restored only when both saved values are below 10 and differ from the
    // driver's current ones. Otherwise the draw's one/zero pair stays in place, or ApplyBlend is
    // skipped because nothing would change.
    if (sourceBlend_ < 10 && destinationBlend_ < 10 &&
        (sourceBlend_ != driver.sourceBlend || destinationBlend_ != driver.destinationBlend))
    {
        driver.sourceBlend = sourceBlend_;
        driver.destinationBlend = destinationBlend_;
        driver.ApplyBlend();
    }
}

DPY_FixedFunctionEffectDefDx9::DPY_FixedFunctionEffectDefDx9(int32_t presetIndex) : preset(presetIndex)
{
    // Asked again for every effect: a dictionary made anew numbers its names anew.
    if (DPY_ShaderConstantDictionary* dictionary = DPY_ShaderConstantDictionary::InstancePointer())
        for (EffectConstant& constant : effectConstants)
            constant.index = dictionary->GetIndex(constant.name);
}

// Only a row the dictionary has numbered can match. Any other index, negative ones included, gets
// kUnusedConstant.
const DPY::ConstantDescriptor* DPY_FixedFunctionEffectDefDx9::GetConstantDesc(int32_t index) const
{
    for (const EffectConstant& constant : effectConstants)
        if (constant.index >= 0 && constant.index == index)
            return &constant.descriptor;
    return &kUnusedConstant;
}

// There is nothing to compile, so loading always succeeds. The inherited name is left as it was.
bool DPY_FixedFunctionEffectDefDx9::Load(DPY_EffectCompileContext&, const std::string&)
{
    return true;
}

void DPY_FixedFunctionEffectDefDx9::Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef*,
                                           const DPY::ShaderConstants* constants)
{
    // Without a device nothing is set and the strategy is never called.
    Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    // Null shaders route the draw through the fixed-function stages that ApplyPreset sets.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    // A count of zero leaves both blend states untouched. The end of Render switches them off
    // again only in the same case where they were switched on.
    boneCount_ = int32_t(DPY_VertexBuffer::GetBlendMatrixCount(fvf));
    if (boneCount_ != 0)
    {
        device->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
        device->SetRenderState(RS_VERTEXBLEND, VertexBlendMode(boneCount_));
    }

    const uint32_t color = ConstantColor();
    TextureArray textures{};
    size_t textureCount = 0;
    // textureCount is the number of sampler entries, not the highest stage. A sampler whose stage
    // is not below min(count, 8) is dropped; for example, samplers at stages 0 and 5 give a count
    // of 2, so only textures[0] is filled.
    if (constants && !constants->Samplers().empty())
    {
        textureCount = constants->Samplers().size();
        const size_t used = std::min<size_t>(textureCount, kMaxTextures);
        for (const DPY::ShaderConstants::SamplerEntry& sampler : constants->Samplers())
            if (sampler.stage < used)
                textures[sampler.stage] = sampler.texture;
    }

    // The stages must be set before the strategy draws, and a fixed-function effect draws pass 0
    // only.
    ApplyPreset(textures, textureCount, color, constants);
    strategy.Render(0);

    // Stage 1 is disabled so the next draw starts from stage 0 alone. Toon turns light 0 back on,
    // since ApplyToon turned it off; picking disables stages 1 and 2 and resets the factor to
    // white.
    device->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    if (preset == DPY_ShaderDef::kPresetToon)
        device->LightEnable(0, true);
    else if (preset == DPY_ShaderDef::kPresetInterfacePicking)
    {
        DisableStage(*device, 1);
        DisableStage(*device, 2);
        SetTextureFactor(*device, kOpaqueWhite);
    }
    // For the picking preset this runs the state change's destructor, which puts the driver states
    // back. For every other preset the pointer is already empty.
    stateChange_.reset();
    if (boneCount_ != 0)
    {
        device->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 0);
        device->SetRenderState(RS_VERTEXBLEND, VBF_DISABLE);
    }
    // -1 marks that no Render call is in progress.
    boneCount_ = -1;
}

void DPY_FixedFunctionEffectDefDx9::ApplyTextureStages(DPY::AbstractTexture* texture, uint32_t color, bool modulate)
{
    Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    DPY::SetStageTexture(texture, 0);
    // Chooses whether stage 0's texture is multiplied by the vertex colour or by the current
    // argument.
    const uint32_t second = modulate ? uint32_t(TA_DIFFUSE) : uint32_t(TA_CURRENT);
    SetColorStage(*device, 0, TOP_MODULATE, TA_TEXTURE, second);
    SetAlphaStage(*device, 0, TOP_MODULATE, TA_TEXTURE, second);
    UntransformedCoordinates(*device, 0);
    DPY::SetStageTexture(nullptr, 1);
    // With white, stage 1 is disabled and the cascade ends at stage 0. Otherwise stage 1
    // multiplies the colour and alpha by the factor, and stage 2 ends the cascade.
    if (color == kOpaqueWhite)
    {
        DisableStage(*device, 1);
        return;
    }
    SetColorStage(*device, 1, TOP_MODULATE, TA_TFACTOR, TA_CURRENT);
    SetAlphaStage(*device, 1, TOP_MODULATE, TA_TFACTOR, TA_CURRENT);
    SetTextureFactor(*device, color);
    device->SetTextureStageState(2, TSS_COLOROP, TOP_DISABLE);
}

void DPY_FixedFunctionEffectDefDx9::ApplyDiffuseStages()
{
    Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    // Stage 0 takes its colour from the vertex colour and has its alpha operation disabled; stage
    // 1 is switched off.
    SetColorStage(*device, 0, TOP_SELECTARG1, TA_DIFFUSE, TA_DIFFUSE);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_DISABLE);
    device->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
}

void DPY_FixedFunctionEffectDefDx9::ApplyPreset(const TextureArray& textures, size_t textureCount, uint32_t color,
                                                const DPY::ShaderConstants* constants)
{
    // The device is used without a null check. This relies on the caller having already returned
    // when there is no device, as Render does.
    Device& device = *DPY_Api::CurrentDevice();
    switch (preset)
    {
    case DPY_ShaderDef::kPresetDiffuse:
    case DPY_ShaderDef::kPresetRaster:
    case DPY_ShaderDef::kPresetDepthShadow:
        ApplyTextureStages(textures[0], color, modulateWithDiffuse_);
        // This must come after ApplyTextureStages, whose untransformed-coordinate step would
        // otherwise turn the offset off again.
        ApplyTextureOffset(device, 0, constants);
        break;
    case DPY_ShaderDef::kPresetEnvmap:
        ApplyEnvmap(textures, color);
        break;
    case DPY_ShaderDef::kPresetToon:
        ApplyToon(textures, color, constants);
        break;
    case DPY_ShaderDef::kPresetConstColor:
        ApplyConstColor(color);
        break;
    case DPY_ShaderDef::kPresetAdd2Textures:
        ApplyTwoTextures(textures, color, TOP_ADD);
        break;
    case DPY_ShaderDef::kPresetModulate2Textures:
        ApplyTwoTextures(textures, color, TOP_MODULATE);
        break;
    case DPY_ShaderDef::kPresetModulate2Textures2X:
        ApplyTwoTextures(textures, color, TOP_MODULATE2X);
        break;
    case DPY_ShaderDef::kPresetModulateTextures:
        ApplyTextureBlend(textures, textureCount, color);
        break;
    case DPY_ShaderDef::kPresetInterfacePicking:
        ApplyInterfacePicking(textures);
        break;
    // Any other preset sets no stages, so the device keeps whatever states it had.
    default:
        break;
    }
}

void DPY_FixedFunctionEffectDefDx9::ApplyEnvmap(const TextureArray& textures, uint32_t color)
{
    Device& device = *DPY_Api::CurrentDevice();
    BindTwoTexturesOverDiffuse(device, textures);
    // Stage 1 adds texture 1 to the current colour, looked up by the sphere-mapped camera-space
    // normal.
    SetColorStage(device, 1, TOP_ADD, TA_TEXTURE, TA_CURRENT);
    UseCameraSpaceNormal(device, 1, SphereMapTransform());
    SetAlphaWithColor(device, 2, color, TOP_SELECTARG2, TA_CURRENT, TA_CURRENT);
    // Stage 3 ends the cascade after the alpha step on stage 2.
    DisableStage(device, 3);
}

void DPY_FixedFunctionEffectDefDx9::ApplyToon(const TextureArray& textures, uint32_t color,
                                              const DPY::ShaderConstants* constants)
{
    Device& device = *DPY_Api::CurrentDevice();
    // Lighting is switched on while light 0 is switched off for the draw; Render switches light 0
    // back on afterwards.
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetLighting(true);
    device.LightEnable(0, false);
    // The textures are swapped here: texture 1 goes on stage 0, looked up by the toon-projected
    // normal and added to the diffuse colour. Stage 1 then multiplies in texture 0.
    DPY::SetStageTexture(textures[1], 0);
    DPY::SetStageTexture(textures[0], 1);
    SetColorStage(device, 0, TOP_ADD, TA_TEXTURE, TA_DIFFUSE);
    SetAlphaStage(device, 0, TOP_SELECTARG1, TA_DIFFUSE, TA_DIFFUSE);
    UseCameraSpaceNormal(device, 0, ToonTransform(constants));
    SetColorStage(device, 1, TOP_MODULATE, TA_TEXTURE, TA_CURRENT);
    SetAlphaWithColor(device, 1, color, TOP_SELECTARG1, TA_TEXTURE, TA_TEXTURE);
    device.SetTextureStageState(2, TSS_COLOROP, TOP_DISABLE);
    // Only texture 0's coordinates on stage 1 are shifted; the toon lookup on stage 0 keeps its
    // own transform.
    ApplyTextureOffset(device, 1, constants);
}

void DPY_FixedFunctionEffectDefDx9::ApplyConstColor(uint32_t color)
{
    Device& device = *DPY_Api::CurrentDevice();
    // The vertex colour is switched off, and both the colour and the alpha come from the texture
    // factor.
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetColorVertex(false);
    SetColorStage(device, 0, TOP_SELECTARG1, TA_TFACTOR, TA_TFACTOR);
    SetAlphaStage(device, 0, TOP_SELECTARG1, TA_TFACTOR, TA_TFACTOR);
    SetTextureFactor(device, color);
    // Stage 1's transform is cleared as well as its colour operation.
    device.SetTextureStageState(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    device.SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
}

void DPY_FixedFunctionEffectDefDx9::ApplyTwoTextures(const TextureArray& textures, uint32_t color, uint32_t operation)
{
    Device& device = *DPY_Api::CurrentDevice();
    BindTwoTexturesOverDiffuse(device, textures);
    // The operation combines texture 1 with stage 0's result: add, modulate, modulate 2x or
    // texture-alpha blend, according to the preset.
    SetColorStage(device, 1, operation, TA_TEXTURE, TA_CURRENT);
    UntransformedCoordinates(device, 1);
    // With white, stage 1 keeps stage 0's alpha. Otherwise that alpha is multiplied by the
    // colour's alpha.
    SetAlphaWithColor(device, 1, color, TOP_SELECTARG1, TA_CURRENT, TA_CURRENT);
    DisableStage(device, 2);
}

void DPY_FixedFunctionEffectDefDx9::ApplyTextureBlend(const TextureArray& textures, size_t textureCount, uint32_t color)
{
    // Zero textures or one texture fall back to the diffuse preset's stages. Two textures use
    // texture 1's alpha to blend it over texture 0.
    if (textureCount < 2)
    {
        ApplyTextureStages(textures[0], color, modulateWithDiffuse_);
        return;
    }
    if (textureCount == 2)
    {
        ApplyTwoTextures(textures, color, TOP_BLENDTEXTUREALPHA);
        return;
    }
    Device& device = *DPY_Api::CurrentDevice();
    const int32_t reported = DPY_Api::InstancePointer()->TextureBlendStages();
    // A non-positive reported stage count is taken as 2. The result is then kept between 1 and 8.
    const uint32_t stageCount = uint32_t(std::clamp(reported > 0 ? reported : 2, 1, kMaxTextures));
    const size_t used = std::min<size_t>(textureCount, kMaxTextures);
    uint32_t stage = 0;
    for (size_t i = 0; i < used; ++i)
    {
        // Textures cycle through the stages, so a later texture replaces an earlier one on the
        // same stage. Each stage blends its texture over the current colour by the texture's
        // alpha, while the alpha passes through.
        stage = uint32_t(i % stageCount);
        DPY::SetStageTexture(textures[i], stage);
        SetColorStage(device, stage, TOP_BLENDTEXTUREALPHA, TA_TEXTURE, TA_CURRENT);
        SetAlphaStage(device, stage, TOP_SELECTARG2, TA_TEXTURE, TA_CURRENT);
        UntransformedCoordinates(device, stage);
    }
    // For example, 3 textures on 4 stages end at stage 2. Stage 3 then gets the factor only when
    // the colour is not white, and no stage is disabled because stage 4 does not exist.
    uint32_t next = stage + 1;
    if (next < stageCount && color != kOpaqueWhite)
    {
        SetAlphaStage(device, next, TOP_MODULATE, TA_TFACTOR, TA_CURRENT);
        SetTextureFactor(device, color);
    }
    if (++next < stageCount)
        DisableStage(device, next);
}

void DPY_FixedFunctionEffectDefDx9::ApplyInterfacePicking(const TextureArray& textures)
{
    Device& device = *DPY_Api::CurrentDevice();
    // Stage 1 replaces the colour with the blue factor and keeps stage 0's alpha. Stage 0's own
    // operations are not set here.
    SetColorStage(device, 1, TOP_SELECTARG1, TA_TFACTOR, TA_TFACTOR);
    SetAlphaStage(device, 1, TOP_SELECTARG1, TA_CURRENT, TA_CURRENT);
    device.SetTextureStageState(2, TSS_COLOROP, TOP_DISABLE);
    SetTextureFactor(device, kPickingFactor);
    DPY::SetStageTexture(textures[0], 0);
    // The state change is made only when a driver exists. It is held until Render resets it after
    // the draw.
    if (DPY::Driver::InstancePointer())
        stateChange_ = std::make_unique<InterfacePickingStateChange>();
}

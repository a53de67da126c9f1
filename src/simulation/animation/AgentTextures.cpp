/*
 * Binds extra images onto a material's sampler stages and keeps its shader variant in step with
 * how many are bound. An AdditionalTexture holds one image and the patches it covers, painting
 * them into a work surface unless they are a single whole-texture patch. AgentTextureInfos owns
 * the additional textures of one material and reads its base texture from stage 0. In
 * several-textures mode each additional texture gets its own stage. In one-texture mode Recompose
 * copies the base into the first one's surface and blends every patch over it.
 */
#include "simulation/animation/AgentTextures.h"

#include "display/Image.h"
#include "display/Shader.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDef.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Surface.h"
#include "display/Texture.h"
#include "display/TextureHandler.h"
#include "model/Material.h"

#include <algorithm>
#include <cctype>

namespace LSD
{
namespace
{
// Caps each side of a work surface. A 2048 x 512 source paints into a 1024 x 512 surface, its
// patches scaled by PatchRect.
constexpr uint32_t kMaxWorkSurfaceSide = 1024;

// The comparison is exact, so only a patch given as exactly 0,0 to 1,1 lets the source be bound
// without painting.
bool IsWholeTexture(const AdditionalTexture::Patch& patch)
{
    return patch.first.x == 0.0f && patch.first.y == 0.0f && patch.second.x == 1.0f && patch.second.y == 1.0f;
}

bool IsNearlyEqualPatch(const AdditionalTexture::Patch& a, const AdditionalTexture::Patch& b)
{
    return a.first.IsNearlyEqual(b.first) && a.second.IsNearlyEqual(b.second);
}

// The storage of a 2D texture, which copies read and write; null for any other texture.
DPY_SurfaceApi* TextureStorage(DPY::AbstractTexture* texture)
{
    auto* texture2d = dynamic_cast<DPY::TextureDX9*>(texture);
    return texture2d ? texture2d->Storage() : nullptr;
}

// A patch's rectangle in pixels of a width x height surface.
GUI::Rect PatchRect(const AdditionalTexture::Patch& patch, uint32_t width, uint32_t height)
{
    // Coordinates are scaled and truncated toward zero. Patch 0.25,0.5 to 0.75,1.0 on 512 x 256
    // gives x 128, y 128, width 256 and height 128. A reversed patch gets width or height 0.
    const int32_t x = int32_t(float(width) * patch.first.x);
    const int32_t y = int32_t(float(height) * patch.first.y);
    const int32_t right = int32_t(float(width) * patch.second.x);
    const int32_t bottom = int32_t(float(height) * patch.second.y);
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}
} // namespace

void SetMaterialTexture(MDL::Material* material, uint32_t stage, DPY::AbstractTexture* texture)
{
    if (material && texture)
        material->GetConstants().SetTexture(stage, texture);
}

void AppendMaterialTexture(MDL::Material* material, DPY::AbstractTexture* texture)
{
    if (!material)
        return;
    // Stages start at 0, so the sampler count is the first free stage. With only the base bound,
    // the texture goes to stage 1 and the variant is the one for 2 textures.
    const uint32_t stage = uint32_t(material->GetConstants().Samplers().size());
    SetMaterialTexture(material, stage, texture);
    SetShaderVariant(material, stage + 1);
}

void RemoveMaterialTexture(MDL::Material* material, uint32_t stage)
{
    if (material)
        material->GetConstants().RemoveTexture(stage);
}

void SetShaderVariant(MDL::Material* material, uint32_t count)
{
    if (!material || !material->GetShader() || !material->GetShader()->definition)
        return;
    DPY::ShaderDefHandler* definitions = DPY::ShaderDefHandler::InstancePointer();
    DPY_ShaderHandler* shaders = DPY_ShaderHandler::InstancePointer();
    if (!definitions || !shaders)
        return;
    // One trailing digit is stripped before the new one is added. Skin2 asked for 3 textures
    // becomes Skin3, and asked for 1 texture it becomes plain Skin.
    std::string name = material->GetShader()->definition->name;
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    const std::string digit = count > 1 ? std::string(1, char('0' + count)) : std::string();
    name += digit;
    // The fallback keeps the same digit, so a missing Skin3 becomes Default3.
    if (definitions->FindShaderFile(name).empty())
        name = "Default" + digit;
    DPY_ShaderDef* definition = definitions->Get(name);
    if (!definition)
        return;
    if (DPY_Shader* shader = shaders->CreateShaderFromDef(definition))
    {
        // The preset is set, and the material's shader replaced, only once a shader was made from
        // the definition. Any failure before that leaves the material's shader as it was.
        definition->preset = DPY_ShaderDef::kPresetModulateTextures;
        material->SetShader(shader);
    }
}

// The source stays bound until a work surface replaces it. This is what lets a single
// whole-texture patch use the image directly.
AdditionalTexture::AdditionalTexture(DPY::AbstractTexture* source, const std::string& textureName)
    : boundTexture(source), sourceImage(source), name(textureName)
{
}

AdditionalTexture::~AdditionalTexture()
{
    // Only the surface is detached from its texture here; neither the texture nor the surface is
    // deleted.
    if (auto* work = dynamic_cast<DPY::TextureDX9*>(boundTexture); work && hasWorkSurface)
        work->DetachSurface();
}

bool AdditionalTexture::AddPatch(const SPM::V2d& minimum, const SPM::V2d& maximum, bool draw)
{
    const Patch patch(minimum, maximum);
    // A nearly equal patch counts as already present: the call answers true with no change and no
    // repaint.
    if (std::any_of(patches.begin(), patches.end(), [&](const Patch& p) { return IsNearlyEqualPatch(p, patch); }))
        return true;
    patches.push_back(patch);
    // Without draw the patch is only recorded, for Recompose to paint later. A first patch over
    // the whole texture needs no surface.
    if (!draw || (patches.size() == 1 && IsWholeTexture(patch)))
        return true;
    // Every patch is repainted on a cleared surface, not only the new one. On failure only the new
    // patch is taken back, and a surface created here stays.
    if (!CreateSurface() || !workSurface->Api()->ClearPixels() ||
        !DrawPatches(*workSurface, *sourceImage, patches, false))
    {
        patches.pop_back();
        return false;
    }
    return true;
}

bool AdditionalTexture::RemovePatch(const SPM::V2d& minimum, const SPM::V2d& maximum)
{
    const Patch patch(minimum, maximum);
    patches.erase(
        std::remove_if(patches.begin(), patches.end(), [&](const Patch& p) { return IsNearlyEqualPatch(p, patch); }),
        patches.end());
    // With no patch left there is nothing to repaint; RemoveTexture then drops the whole texture.
    if (!patches.empty() && hasWorkSurface)
        return Rebuild();
    return true;
}

bool AdditionalTexture::CreateSurface()
{
    // Once a surface exists this returns at once, so it can be called before every repaint.
    if (hasWorkSurface)
        return true;
    auto* surface = new DPY_Surface;
    DPY::Image image;
    // The image only sizes the surface, each side the source's capped at kMaxWorkSurfaceSide. On
    // any failure the new surface is deleted and the members stay unchanged.
    if (!sourceImage ||
        !image.Create(DPY::kFormat8888, std::min(sourceImage->Width(), kMaxWorkSurfaceSide),
                      std::min(sourceImage->Height(), kMaxWorkSurfaceSide)) ||
        !surface->Api()->CreateFromImage(&image, DPY::kKeepHighPrecision))
    {
        delete surface;
        return false;
    }
    surface->ResetViewport();
    auto* texture = new DPY::TextureDX9;
    texture->SetName("Surface");
    texture->AttachSurface(*surface);
    // The members switch only after the surface is made. boundTexture now names the surface's
    // texture instead of the source, so callers must bind it again.
    workSurface = surface;
    boundTexture = texture;
    hasWorkSurface = true;
    return true;
}

bool AdditionalTexture::Rebuild()
{
    // Short-circuits: nothing is cleared when no surface can be made, and nothing is drawn when
    // clearing fails.
    return CreateSurface() && workSurface->Api()->ClearPixels() &&
           DrawPatches(*workSurface, *sourceImage, patches, false);
}

bool AdditionalTexture::DrawPatches(DPY_Surface& target, DPY::AbstractTexture& source,
                                    const std::vector<Patch>& patches, bool blend)
{
    // Only a 2D texture has storage to copy from; any other source draws nothing and answers
    // false.
    DPY_SurfaceApi* sourceStorage = TextureStorage(&source);
    if (!sourceStorage)
        return false;
    bool drawn = true;
    for (const Patch& patch : patches)
    {
        // Each rectangle is measured on its own surface, so a patch lands at the same relative
        // place even when the work surface is smaller than the source.
        const GUI::Rect from = PatchRect(patch, source.Width(), source.Height());
        const GUI::Rect to = PatchRect(patch, target.FullWidth(), target.FullHeight());
        // CopyRect comes before drawn so that one failed patch does not stop the later ones from
        // being drawn. The result is false if any of them failed.
        drawn = target.Api()->CopyRect(&from, &to, *sourceStorage, blend) && drawn;
    }
    return drawn;
}

bool AdditionalTexture::CopyBase(DPY::AbstractTexture* base)
{
    DPY_SurfaceApi* baseStorage = TextureStorage(base);
    // Needs both a work surface and a 2D base. A first texture whose only patch covers the whole
    // texture has no surface, so Recompose stops there.
    return hasWorkSurface && baseStorage && workSurface->Api()->CopyRect(nullptr, nullptr, *baseStorage, false);
}

AgentTextureInfos::AgentTextureInfos(MDL::Material& material)
{
    // If several samplers sit on stage 0 the last one wins; with none, baseTexture stays null.
    for (const auto& sampler : material.GetConstants().Samplers())
        if (sampler.stage == 0)
            baseTexture = sampler.texture;
}

AgentTextureInfos::~AgentTextureInfos() = default;

size_t AgentTextureInfos::FindTexture(const std::string& textureName) const
{
    for (size_t i = 0; i < additionalTextures.size(); ++i)
        if (additionalTextures[i]->name == textureName)
            return i;
    // When the name is not found, the size, one past the last index, is returned for callers to
    // compare against.
    return additionalTextures.size();
}

bool AgentTextureInfos::AddTexture(MDL::Material* material, const std::string& textureName, const SPM::V2d& minimum,
                                   const SPM::V2d& maximum)
{
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    if (!material || textureName.empty() || !textures)
        return false;
    DPY::AbstractTexture* texture = textures->Get(textureName);
    if (!texture)
        return false;
    const size_t index = FindTexture(textureName);
    if (index < additionalTextures.size())
    {
        AdditionalTexture& existing = *additionalTextures[index];
        // In one-texture mode the patch is only recorded, and Recompose paints it over the base;
        // otherwise it is painted into the texture's own surface.
        const bool added = existing.AddPatch(minimum, maximum, !onlyOneTexture);
        if (onlyOneTexture)
            Recompose(material);
        else
            SetMaterialTexture(material, uint32_t(index + 1), existing.boundTexture);
        return added;
    }
    // Eight plus the base keeps the count within the one digit of a shader variant name.
    if (additionalTextures.size() >= kMaxAdditionalTextures)
        return false;
    auto additional = std::make_unique<AdditionalTexture>(texture, textureName);
    const bool added = additional->AddPatch(minimum, maximum, true);
    // AddPatch takes back a patch it cannot paint, so an empty list means the texture failed and
    // it is dropped without being bound.
    if (additional->patches.empty())
    {
        additional.reset();
        if (onlyOneTexture)
            Recompose(material);
        return added;
    }
    additionalTextures.push_back(std::move(additional));
    if (onlyOneTexture)
        Recompose(material);
    else
        AppendMaterialTexture(material, additionalTextures.back()->boundTexture);
    return added;
}

bool AgentTextureInfos::RemoveTexture(MDL::Material* material, const std::string& textureName, const SPM::V2d& minimum,
                                      const SPM::V2d& maximum)
{
    if (!material || textureName.empty())
        return false;
    const size_t index = FindTexture(textureName);
    // An unknown name has nothing to remove and counts as success.
    if (index == additionalTextures.size())
        return true;
    const bool removed = additionalTextures[index]->RemovePatch(minimum, maximum);
    // A texture without patches loses its stage. The later stages move down just as the vector's
    // later entries do, so stage k keeps naming the k-th texture.
    if (additionalTextures[index]->patches.empty())
    {
        RemoveMaterialTexture(material, uint32_t(index + 1));
        additionalTextures.erase(additionalTextures.begin() + std::ptrdiff_t(index));
        SetShaderVariant(material, uint32_t(additionalTextures.size() + 1));
    }
    if (onlyOneTexture)
        Recompose(material);
    return removed;
}

void AgentTextureInfos::SetMustUseOnlyOneTexture(bool onlyOne, MDL::Material* material)
{
    // In the same mode nothing happens, so no recomposition or rebinding is repeated.
    if (onlyOne == onlyOneTexture)
        return;
    onlyOneTexture = onlyOne;
    if (onlyOne)
        Recompose(material);
    else
        BindSeveralTextures(material);
}

void AgentTextureInfos::Recompose(MDL::Material* material)
{
    // Does nothing in several-textures mode, so it can be called after any change.
    if (!onlyOneTexture)
        return;
    if (additionalTextures.empty())
    {
        // Without additional textures the material falls back to its own texture alone.
        SetMaterialTexture(material, 0, baseTexture);
        SetShaderVariant(material, 1);
        return;
    }
    AdditionalTexture& first = *additionalTextures.front();
    // On failure the binding stays as it was.
    if (!first.CopyBase(baseTexture))
        return;
    for (const auto& additional : additionalTextures)
        AdditionalTexture::DrawPatches(*first.workSurface, *additional->sourceImage, additional->patches, true);
    SetMaterialTexture(material, 0, first.boundTexture);
    if (material)
        while (material->GetConstants().Samplers().size() > 1)
            material->GetConstants().RemoveTexture(1);
    SetShaderVariant(material, 1);
}

void AgentTextureInfos::BindSeveralTextures(MDL::Material* material)
{
    // The first texture's surface may still hold the composition from one-texture mode, so it is
    // repainted from its own patches before it is bound.
    if (!additionalTextures.empty() && additionalTextures.front()->hasWorkSurface)
        additionalTextures.front()->Rebuild();
    SetMaterialTexture(material, 0, baseTexture);
    for (size_t k = 0; k < additionalTextures.size(); ++k)
        SetMaterialTexture(material, uint32_t(k + 1), additionalTextures[k]->boundTexture);
    SetShaderVariant(material, uint32_t(additionalTextures.size() + 1));
}
} // namespace LSD

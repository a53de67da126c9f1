#pragma once

#include "math/SPM/V2d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DPY_Surface;

namespace DPY
{
class AbstractTexture;
}
namespace MDL
{
class Material;
}

namespace LSD
{
// Sampler stage of the material's shader constants; nothing without material or texture.
void SetMaterialTexture(MDL::Material* material, uint32_t stage, DPY::AbstractTexture* texture);
// The texture on the next free stage, with the shader variant for the textures then bound.
void AppendMaterialTexture(MDL::Material* material, DPY::AbstractTexture* texture);
// Drops the stage; the later ones move down by one.
void RemoveMaterialTexture(MDL::Material* material, uint32_t stage);
// The material's shader becomes the variant made for count textures: its name without a trailing
// digit, followed by the digit of count above 1 (Skin, Skin2, Skin3), else "Default" with that
// digit when no such shader file exists; drawn with the "modulatetextures" preset.
void SetShaderVariant(MDL::Material* material, uint32_t count);

// One image laid over rectangles (patches, in texture coordinates 0 to 1) of a material's
// texture space. A single patch over the whole texture binds the image itself; any other patch
// paints into a work surface of the image's size (at most 1024 a side), whose texture is bound.
class AdditionalTexture
{
public:
    using Patch = std::pair<SPM::V2d, SPM::V2d>;

    AdditionalTexture(DPY::AbstractTexture* source, const std::string& textureName);
    virtual ~AdditionalTexture();

    // True when the patch is already there (nothing changes); false when it cannot be painted,
    // the patch then taken back.
    bool AddPatch(const SPM::V2d& minimum, const SPM::V2d& maximum, bool draw);
    // Removes every nearly equal patch and repaints what remains.
    bool RemovePatch(const SPM::V2d& minimum, const SPM::V2d& maximum);
    bool CreateSurface();
    // The work surface cleared and painted again from its own patches.
    bool Rebuild();
    // Each patch of the source scaled into the same place of the target; with blend, over the
    // target by the source's alpha.
    static bool DrawPatches(DPY_Surface& target, DPY::AbstractTexture& source, const std::vector<Patch>& patches,
                            bool blend);
    // The whole base texture into the work surface; false without one.
    bool CopyBase(DPY::AbstractTexture* base);

    std::vector<Patch> patches;
    DPY::AbstractTexture* boundTexture;
    // Collected once the last reference goes.
    DPY_Surface* workSurface = nullptr;
    DPY::AbstractTexture* sourceImage;
    std::string name;
    bool hasWorkSurface = false;
};

// The additional textures of one material: in several-textures mode stage 0 keeps the material's
// own texture and stage k the k-th additional one; in one-texture mode they are composed in
// software over a copy of the base into the first one's work surface, bound on stage 0.
class AgentTextureInfos
{
public:
    // Nine textures a material at most: shader variants bear one digit.
    static constexpr size_t kMaxAdditionalTextures = 8;

    explicit AgentTextureInfos(MDL::Material& material);
    virtual ~AgentTextureInfos();

    // False when the name loads no texture, a patch cannot be painted, or the texture would be
    // the material's tenth.
    bool AddTexture(MDL::Material* material, const std::string& textureName, const SPM::V2d& minimum,
                    const SPM::V2d& maximum);
    bool RemoveTexture(MDL::Material* material, const std::string& textureName, const SPM::V2d& minimum,
                       const SPM::V2d& maximum);
    void SetMustUseOnlyOneTexture(bool onlyOne, MDL::Material* material);
    void Recompose(MDL::Material* material);

    std::vector<std::unique_ptr<AdditionalTexture>> additionalTextures;
    DPY::AbstractTexture* baseTexture = nullptr;
    bool onlyOneTexture = false;

private:
    // Stage 0 the base, stage k the k-th additional texture, the variant for them all; the first
    // one's surface, which held the composition, repainted from its own patches.
    void BindSeveralTextures(MDL::Material* material);
    size_t FindTexture(const std::string& textureName) const;
};
} // namespace LSD

/*
 * Pairs a display texture with TextureProperties describing its region and block sizes. Create
 * stores the properties before SetTexture, which reads the region from them to set Width and
 * Height. When the region is empty in either direction, the whole texture's size is taken instead.
 * Drawing goes through the properties' draw context. Minimum sizes allow two blocks for a block
 * texture, and the full size otherwise.
 */
#include "gui/GUI/Texture.h"

#include "core/LUA/LiveObjects.h"
#include "display/Immediate2dQuad.h"
#include "display/Texture.h"
#include "gui/GUI/TextureProperties.h"

namespace GUI
{
Texture* Texture::Create(TextureProperties* properties)
{
    Texture* texture = new Texture;
    texture->Properties = properties;
    texture->SetTexture(properties->GetTexture());
    return texture;
}

Texture::~Texture()
{
    LUA::LiveObjects::Remove(this);
}

void Texture::SetTexture(DPY::AbstractTexture* texture)
{
    DisplayTexture = texture;
    if (!texture)
    {
        Width = 0;
        Height = 0;
        return;
    }
    const uint32_t width = Properties->RegionWidth();
    const uint32_t height = Properties->RegionHeight();
    // Multiplied in 64 bits: 65536 × 65536 would wrap to 0 in 32 bits and select the whole
    // texture.
    if (uint64_t(width) * height != 0)
    {
        Width = int32_t(width);
        Height = int32_t(height);
        return;
    }
    Width = int32_t(texture->Width());
    Height = int32_t(texture->Height());
}

void Texture::Draw(uint32_t color, const Rect& r) const
{
    if (!DisplayTexture)
        return;
    Properties->Draw(Properties->MakeDrawContext(DisplayTexture, color), r);
}

void Texture::DrawLine(const SPM::V2d& a, const SPM::V2d& b, float thickness, uint32_t color) const
{
    DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer();
    // Nothing is drawn without a display texture or a quad batch.
    if (!DisplayTexture || !quads)
        return;
    const TextureDrawContext c = Properties->MakeDrawContext(DisplayTexture, color);
    quads->AddLine(a, b, thickness, c.Texture, c.Color, SPM::V2d(c.U1, c.V1), SPM::V2d(c.U0, c.V0), 0.0f);
}

uint32_t Texture::MinimumWidth() const
{
    const uint32_t block = Properties->GetBlockWidth();
    // Block 8 gives 16, room for one block at each end; with no block the minimum is the region or
    // texture size.
    return block != 0 ? 2 * block : uint32_t(Width);
}

uint32_t Texture::MinimumHeight() const
{
    const uint32_t block = Properties->GetBlockHeight();
    return block != 0 ? 2 * block : uint32_t(Height);
}
} // namespace GUI

#pragma once

#include "display/Rect.h"
#include "math/SPM/V2d.h"

#include <cstdint>
#include <gc/gc_cpp.h>

namespace DPY
{
class AbstractTexture;
}

namespace GUI
{
class TextureProperties;

// An image with the properties that draw it and the size widgets lay it out at. Shared by the
// texture cache and the widgets that show it; scripts reach copies of it (gone from the registry
// of live objects when collected).
class Texture : public gc_cleanup
{
public:
    // A texture over the properties and their image.
    static Texture* Create(TextureProperties* properties);
    ~Texture() override;

    // The layout size becomes the region's, or the image's for an empty region; 0 without image.
    void SetTexture(DPY::AbstractTexture* texture);
    // Nothing without image.
    void Draw(uint32_t color, const Rect& r) const;
    void DrawLine(const SPM::V2d& a, const SPM::V2d& b, float thickness, uint32_t color) const;
    // The least room that shows it whole: both corners of a nine-patch, else its layout size.
    uint32_t MinimumWidth() const;
    uint32_t MinimumHeight() const;

    DPY::AbstractTexture* DisplayTexture = nullptr;
    // Shared with the definition, not owned.
    TextureProperties* Properties = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
};
} // namespace GUI

/*
 * Maps a region of an image onto destination rectangles for each drawing kind. A region is stored
 * as two float corners, swapped to mirror. MakeDrawContext turns the corners into uv, and each
 * kind's Draw splits the destination into pieces. DrawTexturePiece maps each piece back to uv
 * inside the region, and DrawTexturedQuad queues one quad per piece at the current drawing offset.
 * Decorators forward everything to shared properties, optionally moving the destination first.
 */
#include "gui/GUI/TextureProperties.h"

#include "core/XML/Dom.h"
#include "display/Immediate2dQuad.h"
#include "display/Texture.h"
#include "gui/GUI/FilePaths.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/WindowHandler.h"

#include <cmath>
#include <utility>

namespace GUI
{
namespace
{
// |round(to - from)|, halves away from zero: the distance rounded half up (exact in double).
uint32_t RoundedLength(float from, float to)
{
    // Example: from 10 to 2.6 gives floor(7.4 + 0.5) = 7, while a distance of 7.5 gives 8.
    return uint32_t(std::floor(std::fabs(double(to - from)) + 0.5));
}

// Sizes of the three columns (or rows) of a nine-patch: destination and source.
struct NinePatchSpans
{
    int32_t destination[3];
    int32_t source[3];
};

NinePatchSpans SplitNinePatch(int32_t length, uint32_t block, uint32_t region)
{
    const int32_t corner = int32_t(block);
    // Example: length 100, corner 8 and region 32 give destination 8, 84, 8 and source 8, 16, 8,
    // so only the middle stretches.
    if (length - 2 * corner >= 0)
        return {{corner, length - 2 * corner, corner}, {corner, int32_t(region) - 2 * corner, corner}};
    // Narrower than both corners: each half shows its own edge of the image, no middle.
    const int32_t first = int32_t((uint32_t(length) + 1) / 2);
    const int32_t second = int32_t(uint32_t(length) / 2);
    return {{first, 0, second}, {first, int32_t(region) - length, second}};
}
} // namespace

void TextureProperties::ReadXML(const xercesc::DOMElement*) {}

TextureDrawContext TextureProperties::MakeDrawContext(DPY::AbstractTexture* texture, uint32_t color) const
{
    // uv is pixel over image size: Left 16 on a 64-wide image gives U0 0.25, and swapped corners
    // stay swapped in uv.
    const float inverseWidth = 1.0f / float(texture->Width());
    const float inverseHeight = 1.0f / float(texture->Height());
    TextureDrawContext context;
    context.Texture = texture;
    context.U0 = Left * inverseWidth;
    context.V0 = Top * inverseHeight;
    context.U1 = Right * inverseWidth;
    context.V1 = Bottom * inverseHeight;
    context.Color = color;
    return context;
}

void TextureProperties::SetRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t invert)
{
    Left = float(x);
    Top = float(y);
    // The sums are taken in 64 bits before converting, so a large x plus width does not overflow
    // int32.
    Right = float(int64_t(x) + width);
    Bottom = float(int64_t(y) + height);
    if (invert & kInvertX)
        std::swap(Left, Right);
    if (invert & kInvertY)
        std::swap(Top, Bottom);
}

uint32_t TextureProperties::RegionWidth() const
{
    return RoundedLength(Left, Right);
}

uint32_t TextureProperties::RegionHeight() const
{
    return RoundedLength(Top, Bottom);
}

FileTextureProperties::FileTextureProperties()
{
    // A new file texture covers one pixel until SetRect gives its region.
    SetRect(0, 0, 1, 1, 0);
}

DPY::AbstractTexture* FileTextureProperties::GetTexture()
{
    // Each call goes through the display's texture cache; the properties hold no image of their
    // own.
    return LoadDisplayTexture(Path);
}

void FileTextureProperties::SetPath(const std::string& path)
{
    Path = path;
    if (Name.empty())
        Name = FileStem(path);
}

const std::string& BasicTextureProperties::GetTypeName() const
{
    static const std::string name = "SingleBlock";
    return name;
}

TextureProperties* BasicTextureProperties::Clone() const
{
    return new BasicTextureProperties(*this);
}

void BasicTextureProperties::Draw(const TextureDrawContext& c, const Rect& r) const
{
    DrawTexturedQuad(r, SPM::V2d(c.U0, c.V0), c.Texture, SPM::V2d(c.U1, c.V1), c.Color);
}

const std::string& RepeatableBlockTextureProperties::GetTypeName() const
{
    static const std::string name = "RepeatableBlock";
    return name;
}

TextureProperties* RepeatableBlockTextureProperties::Clone() const
{
    return new RepeatableBlockTextureProperties(*this);
}

void RepeatableBlockTextureProperties::Draw(const TextureDrawContext& c, const Rect& r) const
{
    const uint32_t blockWidth = RegionWidth();
    const uint32_t blockHeight = RegionHeight();
    // An empty region cannot be repeated, and a negative destination holds no block.
    if (blockWidth == 0 || blockHeight == 0 || r.width < 0 || r.height < 0)
        return;
    // The loops run to columns and rows inclusive, one past the whole blocks, so a partial block
    // fills the rest: width 20 with 8-wide blocks draws at 0, 8 and 16, and the last is trimmed by
    // 4.
    const uint32_t columns = uint32_t(r.width) / blockWidth;
    const uint32_t rows = uint32_t(r.height) / blockHeight;
    const int64_t right = int64_t(r.x) + r.width;
    const int64_t bottom = int64_t(r.y) + r.height;
    for (uint32_t i = 0; i <= columns; ++i)
        for (uint32_t j = 0; j <= rows; ++j)
        {
            Rect block{int32_t(r.x + i * blockWidth), int32_t(r.y + j * blockHeight), int32_t(blockWidth),
                       int32_t(blockHeight)};
            // Every block samples from the region's first corner, and trimming shortens the source
            // and the destination alike.
            Rect source{0, 0, int32_t(blockWidth), int32_t(blockHeight)};
            if (const int64_t excess = int64_t(block.x) + block.width - right; excess > 0)
            {
                block.width -= int32_t(excess);
                source.width -= int32_t(excess);
            }
            if (const int64_t excess = int64_t(block.y) + block.height - bottom; excess > 0)
            {
                block.height -= int32_t(excess);
                source.height -= int32_t(excess);
            }
            DrawTexturePiece(c, source, block);
        }
}

void Tile3x3TextureProperties::ReadXML(const xercesc::DOMElement* element)
{
    // Reset first, so a missing attribute reads as 0.
    BlockWidth = 0;
    BlockHeight = 0;
    XML::GetAttributeAsUnsigned(element, "blockWidth", BlockWidth);
    XML::GetAttributeAsUnsigned(element, "blockHeight", BlockHeight);
    // Both sizes are derived only when both are 0; a 32 by 20 region then gives corners 11 by 7,
    // and a single given size leaves the other at 0.
    if (BlockWidth == 0 && BlockHeight == 0)
    {
        // A third of the region, rounded up.
        BlockWidth = (RegionWidth() + 2) / 3;
        BlockHeight = (RegionHeight() + 2) / 3;
    }
}

const std::string& Tile3x3TextureProperties::GetTypeName() const
{
    static const std::string name = "Tile3x3";
    return name;
}

TextureProperties* Tile3x3TextureProperties::Clone() const
{
    return new Tile3x3TextureProperties(*this);
}

void Tile3x3TextureProperties::Draw(const TextureDrawContext& c, const Rect& r) const
{
    if (r.width < 0 || r.height < 0)
        return;
    // The axes are split independently, so a destination narrower than two corners halves only
    // that axis.
    const NinePatchSpans columns = SplitNinePatch(r.width, BlockWidth, RegionWidth());
    const NinePatchSpans rows = SplitNinePatch(r.height, BlockHeight, RegionHeight());
    Rect destination{0, r.y, 0, 0};
    Rect source{0, 0, 0, 0};
    // Rows run top to bottom and columns left to right; each piece starts where the last one
    // ended, in both destination and source, with x reset for each row.
    for (int k = 0; k < 3; ++k)
    {
        destination.x = r.x;
        source.x = 0;
        destination.height = rows.destination[k];
        source.height = rows.source[k];
        for (int m = 0; m < 3; ++m)
        {
            destination.width = columns.destination[m];
            source.width = columns.source[m];
            DrawTexturePiece(c, source, destination);
            destination.x += destination.width;
            source.x += source.width;
        }
        destination.y += destination.height;
        source.y += source.height;
    }
}

TextureProperties* OffsetDecoratorTextureProperties::Clone() const
{
    return new OffsetDecoratorTextureProperties(*this);
}

void OffsetDecoratorTextureProperties::Draw(const TextureDrawContext& c, const Rect& r) const
{
    // Each offset moves its own edge: r at x 10, width 100, with OffsetLeft 2 and OffsetRight -3
    // becomes x 12, width 95, spanning 12 to 107.
    const Rect moved{r.x + OffsetLeft, r.y + OffsetTop, r.width + OffsetRight - OffsetLeft,
                     r.height + OffsetBottom - OffsetTop};
    Decorated->Draw(c, moved);
}

FileTextureProperties* CreateTextureProperties(const std::string& typeName)
{
    if (typeName == "Tile3x3")
        return new Tile3x3TextureProperties;
    if (typeName == "RepeatableBlock")
        return new RepeatableBlockTextureProperties;
    return new BasicTextureProperties;
}

void DrawTexturePiece(const TextureDrawContext& c, const Rect& s, const Rect& r)
{
    const float inverseWidth = 1.0f / float(c.Texture->Width());
    const float inverseHeight = 1.0f / float(c.Texture->Height());
    // Pieces are measured from the first corner towards the second, so mirrored regions stay mirrored.
    const float du = c.U1 < c.U0 ? -inverseWidth : inverseWidth;
    const float dv = c.V1 < c.V0 ? -inverseHeight : inverseHeight;
    const SPM::V2d uv0(c.U0 + float(s.x) * du, c.V0 + float(s.y) * dv);
    const SPM::V2d uv1(c.U0 + float(s.x + s.width) * du, c.V0 + float(s.y + s.height) * dv);
    DrawTexturedQuad(r, uv0, c.Texture, uv1, c.Color);
}

void DrawTexturedQuad(const Rect& r, const SPM::V2d& uv0, DPY::AbstractTexture* texture, const SPM::V2d& uv1,
                      uint32_t color)
{
    DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer();
    // Without the quad batcher nothing is drawn.
    if (!quads)
        return;
    const DrawingOffset offset = CurrentDrawingOffset();
    const int32_t x = r.x + offset.x;
    const int32_t y = r.y + offset.y;
    quads->AddRect(SPM::V2d(float(x) - 0.5f, float(y) - 0.5f),
                   SPM::V2d(float(x + r.width) - 0.5f, float(y + r.height) - 0.5f), uv0, texture, color, uv1, 0.0f);
}
} // namespace GUI

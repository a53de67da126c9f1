#pragma once

#include "core/XML/DomElementFwd.h"
#include "display/Rect.h"
#include "math/SPM/V2d.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <string>

namespace DPY
{
class AbstractTexture;
}

namespace GUI
{
// What one draw call needs of a texture: the image, the uv of the properties' two corners and the tint.
struct TextureDrawContext
{
    DPY::AbstractTexture* Texture = nullptr;
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 0.0f;
    float V1 = 0.0f;
    uint32_t Color = 0;
};

// Which region of an image a texture uses and how that region fills a destination rectangle.
// The region runs from (Left, Top) to (Right, Bottom) in image pixels; a first corner beyond the
// second mirrors the image in that direction.
class TextureProperties : public gc_cleanup
{
public:
    // SetRect's invert flags.
    enum : uint32_t
    {
        kInvertX = 1,
        kInvertY = 2,
    };

    ~TextureProperties() override = default;

    virtual DPY::AbstractTexture* GetTexture() = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetPath() const = 0;
    // Extra attributes of a texture definition; the rectangle is set before.
    virtual void ReadXML(const xercesc::DOMElement* element);
    virtual const std::string& GetTypeName() const = 0;
    virtual TextureProperties* Clone() const = 0;
    // Queues the quads that draw the region into r.
    virtual void Draw(const TextureDrawContext& context, const Rect& r) const = 0;
    // Corner size of a nine-patch, 0 for the other kinds.
    virtual uint32_t GetBlockWidth() const { return 0; }
    virtual uint32_t GetBlockHeight() const { return 0; }
    TextureDrawContext MakeDrawContext(DPY::AbstractTexture* texture, uint32_t color) const;

    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t invert);
    // |round(Right - Left)| and |round(Bottom - Top)|.
    uint32_t RegionWidth() const;
    uint32_t RegionHeight() const;

    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};

// Properties of an image file, by name.
class FileTextureProperties : public TextureProperties
{
public:
    FileTextureProperties();

    DPY::AbstractTexture* GetTexture() override;
    const std::string& GetName() const override { return Name; }
    const std::string& GetPath() const override { return Path; }
    // Names a still unnamed texture after the file, extension cut.
    void SetPath(const std::string& path);

    std::string Name;
    std::string Path;
};

// The region stretched over the destination as one block.
class BasicTextureProperties : public FileTextureProperties
{
public:
    const std::string& GetTypeName() const override;
    TextureProperties* Clone() const override;
    void Draw(const TextureDrawContext& context, const Rect& r) const override;
};

// The region repeated at its own size; the blocks at the right and bottom edges are cut, not scaled.
class RepeatableBlockTextureProperties : public FileTextureProperties
{
public:
    const std::string& GetTypeName() const override;
    TextureProperties* Clone() const override;
    void Draw(const TextureDrawContext& context, const Rect& r) const override;
};

// A nine-patch: corners keep their size, edges and centre stretch.
class Tile3x3TextureProperties : public FileTextureProperties
{
public:
    void ReadXML(const xercesc::DOMElement* element) override;
    const std::string& GetTypeName() const override;
    TextureProperties* Clone() const override;
    void Draw(const TextureDrawContext& context, const Rect& r) const override;
    uint32_t GetBlockWidth() const override { return BlockWidth; }
    uint32_t GetBlockHeight() const override { return BlockHeight; }

    uint32_t BlockWidth = 0;
    uint32_t BlockHeight = 0;
};

// Properties that lend another's image, name and drawing rule.
class TexturePropertiesDecorator : public TextureProperties
{
public:
    ~TexturePropertiesDecorator() override { Decorated = nullptr; }

    DPY::AbstractTexture* GetTexture() override { return Decorated->GetTexture(); }
    const std::string& GetName() const override { return Decorated->GetName(); }
    const std::string& GetPath() const override { return Decorated->GetPath(); }
    void ReadXML(const xercesc::DOMElement*) override {}
    const std::string& GetTypeName() const override { return Decorated->GetTypeName(); }
    void Draw(const TextureDrawContext& context, const Rect& r) const override { Decorated->Draw(context, r); }
    uint32_t GetBlockWidth() const override { return Decorated->GetBlockWidth(); }
    uint32_t GetBlockHeight() const override { return Decorated->GetBlockHeight(); }

    // Shared, not owned.
    TextureProperties* Decorated = nullptr;
};

// Moves each edge of the destination by its own offset before the decorated properties draw
// (font glyphs, bars).
class OffsetDecoratorTextureProperties : public TexturePropertiesDecorator
{
public:
    TextureProperties* Clone() const override;
    void Draw(const TextureDrawContext& context, const Rect& r) const override;

    int16_t OffsetTop = 0;
    int16_t OffsetLeft = 0;
    int16_t OffsetBottom = 0;
    int16_t OffsetRight = 0;
};

// "Tile3x3" and "RepeatableBlock" by exact name; any other name gives a single block.
FileTextureProperties* CreateTextureProperties(const std::string& typeName);

// The piece s of the region (pixels from its first corner, towards the second) into r.
void DrawTexturePiece(const TextureDrawContext& context, const Rect& s, const Rect& r);
// One quad at r in the coordinates of the container being drawn, moved half a pixel up and left
// so that texel centres fall on pixel centres.
void DrawTexturedQuad(const Rect& r, const SPM::V2d& uv0, DPY::AbstractTexture* texture, const SPM::V2d& uv1,
                      uint32_t color);
} // namespace GUI

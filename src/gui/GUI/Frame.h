#pragma once

#include "gui/GUI/Widget.h"
#include "gui/GUI/XMLRegister.h"

namespace GUI
{
class Texture;

// A widget that draws a background: the texture of its state (normal, disabled, hovered, focused,
// hovered and focused), or without texture a rectangle of its colour. Its size follows its
// texture: twice the corners of a nine-patch, else the texture's own size. The textures are
// shared, never freed by the frame.
class Frame : public Widget
{
public:
    // Transparent until it has a texture or a colour.
    Frame();
    ~Frame() override;

    std::vector<Widget*>* GetChildren() override { return nullptr; }
    void Scroll(float, float) override {}
    void Draw() override;
    void AnimateChildren(float) override {}
    void UpdateWidth() override;
    void UpdateHeight() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;

    void SetTexture(GUI::Texture* texture);
    void SetDisabledTexture(GUI::Texture* texture);
    void SetHoverTexture(GUI::Texture* texture);
    void SetFocusTexture(GUI::Texture* texture);
    void SetHoverFocusTexture(GUI::Texture* texture);
    // A texture makes transparent colours the widget's defaults: opaque white, and grey when disabled.
    void ApplyTextureColors();
    // Transparent again, without the state textures; the disabled texture stays.
    void ClearTextures();
    // Disabled, then focused (and hovered), then hovered; the normal texture otherwise.
    GUI::Texture* GetCurrentTexture() const;

    GUI::Texture* Texture = nullptr;
    GUI::Texture* DisabledTexture = nullptr;
    GUI::Texture* HoverTexture = nullptr;
    GUI::Texture* FocusTexture = nullptr;
    GUI::Texture* HoverFocusTexture = nullptr;

private:
    int LoadFrameTexture(lua_State* state);
};

// "GUI::Frame": frames that would draw nothing are not made.
using FrameFactory = XMLFactory<Frame, XMLRegister<Widget>>;
template <> FrameFactory& FrameFactory::Instance();
template <> Widget* FrameFactory::Create(ParsedXML* document, const xercesc::DOMElement* element);
} // namespace GUI

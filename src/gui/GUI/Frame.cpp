/*
 * Draws a widget's rectangle with a texture picked by state (disabled, focused, hovered) or, with
 * none, a plain colour fill. Once a main texture exists, each texture setter gives transparent
 * enabled and disabled colours defaults. Scripts reach the setters and an image-file loader
 * through the registered Lua methods, and the XML factory reads the five texture properties, then
 * drops frames whose colours both stay transparent.
 */
#include "gui/GUI/Frame.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Paths.h"
#include "display/Texture.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureImage.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WidgetProperties.h"
#include "gui/GUI/WindowHandler.h"

#include <cmath>

namespace GUI
{
namespace
{
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kDisabledGrey = 0xFF7F7F7F;

// A "pixmap" value: "nil" clears the texture, a name nothing defines shows the checkerboard.
template <void (Frame::*Set)(GUI::Texture*)>
bool ReadFrameTexture(ParsedXML*, Frame* frame, const xercesc::DOMElement* value)
{
    std::string name;
    // Only an element with the pixmap tag whose text can be read changes the texture.
    if (XML::GetTagName(value) == Vocabulary[kPixmapTag] && GetLatin1Text(value, name))
        (frame->*Set)(TextureFromPropertyValue(name));
    return false;
}

// A number field of an options table, when it is one.
void ReadNumberField(lua_State* state, int table, const char* name, float& value)
{
    // The field is pushed and popped, leaving the Lua stack as it was; a value that is not a
    // number keeps the default.
    lua_getfield(state, table, name);
    if (lua_type(state, -1) == LUA_TNUMBER)
        value = float(lua_tonumber(state, -1));
    lua_pop(state, 1);
}
} // namespace

// Both colours end transparent, so a frame that gets no texture or colour later is dropped by the
// factory.
Frame::Frame()
{
    HorizontalStretch = 1;
    VerticalStretch = 1;
    EnabledColor = 0;
    UpdateColor();
    DisabledColor = 0;
    RefreshColors();
}

Frame::~Frame()
{
    // Only the pointers are cleared; nothing is deleted here.
    Texture = DisabledTexture = HoverTexture = FocusTexture = HoverFocusTexture = nullptr;
}

void Frame::Draw()
{
    const GUI::Rect& r = GetRect();
    // Without a texture, a transparent Color draws nothing at all.
    if (const GUI::Texture* texture = GetCurrentTexture())
        texture->Draw(Color, r);
    else if (!IsTransparent(Color))
        DrawFilled(r, Color);
}

void Frame::UpdateWidth()
{
    // Only the main texture's minimum counts, whichever state texture is drawn; without it the
    // clamp is to 0.
    ClampWidth(Texture ? Texture->MinimumWidth() : 0);
}

void Frame::UpdateHeight()
{
    ClampHeight(Texture ? Texture->MinimumHeight() : 0);
}

void Frame::SetTexture(GUI::Texture* texture)
{
    Texture = texture;
    ApplyTextureColors();
}

void Frame::SetDisabledTexture(GUI::Texture* texture)
{
    DisabledTexture = texture;
    ApplyTextureColors();
}

void Frame::SetHoverTexture(GUI::Texture* texture)
{
    HoverTexture = texture;
    ApplyTextureColors();
}

void Frame::SetFocusTexture(GUI::Texture* texture)
{
    FocusTexture = texture;
    ApplyTextureColors();
}

void Frame::SetHoverFocusTexture(GUI::Texture* texture)
{
    HoverFocusTexture = texture;
    ApplyTextureColors();
}

void Frame::ApplyTextureColors()
{
    // Without the main texture nothing changes, so a hover texture alone leaves transparent
    // colours transparent; colours that are not transparent are always kept.
    if (!Texture)
        return;
    if (IsTransparent(EnabledColor))
        SetEnabledColorValue(kOpaqueWhite);
    if (IsTransparent(DisabledColor))
        SetDisabledColorValue(kDisabledGrey);
}

void Frame::ClearTextures()
{
    // Colours go first: with Texture then null, each setter's ApplyTextureColors returns at once
    // and both colours stay 0.
    SetEnabledColorValue(0);
    SetDisabledColorValue(0);
    SetTexture(nullptr);
    SetHoverTexture(nullptr);
    SetFocusTexture(nullptr);
    SetHoverFocusTexture(nullptr);
}

GUI::Texture* Frame::GetCurrentTexture() const
{
    // Disabled wins whenever a disabled texture exists; a frame without parent otherwise shows
    // only the main texture; focus beats hover, and the hover-focus texture needs both states and
    // a focus texture.
    if (DisabledTexture && !IsEnabled())
        return DisabledTexture;
    if (!Parent)
        return Texture;
    if (Focused && FocusTexture)
        return Hovered && HoverFocusTexture ? HoverFocusTexture : FocusTexture;
    if (Hovered && HoverTexture)
        return HoverTexture;
    return Texture;
}

int Frame::LoadFrameTexture(lua_State* state)
{
    const std::string path = LUA::GetCheckedArgument<std::string>(state, 2);
    std::string resolved;
    // A path that does not resolve, or an image that does not load, ends the call with nothing
    // changed.
    if (!SYS::ResolveDataPath(path, resolved))
        return 0;
    DPY::AbstractTexture* image = LoadDisplayTexture(path);
    if (!image)
        return 0;
    FileTextureProperties* properties = CreateTextureProperties(Vocabulary[kSingleBlock]);
    properties->SetPath(path);
    // An empty path keeps the name the properties were created with.
    if (!path.empty())
        properties->Name = path;
    float width = float(image->Width()), height = float(image->Height());
    // The filter defaults to bilinear; any string in the options' "filter" field replaces it
    // before StringToFilterFlags reads it.
    std::string filter = DPY::FilterFlagsToString(DPY::kFilterBilinear);
    if (lua_type(state, 3) == LUA_TTABLE)
    {
        ReadNumberField(state, 3, "width", width);
        ReadNumberField(state, 3, "height", height);
        lua_getfield(state, 3, "filter");
        if (lua_type(state, -1) == LUA_TSTRING)
            filter = lua_tostring(state, -1);
        lua_pop(state, 1);
    }
    // The region is always the whole image; the "width" and "height" options set only the
    // texture's size, rounded to nearest, so 63.5 gives 64.
    properties->SetRect(0, 0, int32_t(image->Width()), int32_t(image->Height()), 0);
    GUI::Texture* texture = GUI::Texture::Create(properties);
    texture->Width = int32_t(std::lround(width));
    texture->Height = int32_t(std::lround(height));
    image->SetFilter(DPY::StringToFilterFlags(filter));
    SetTexture(texture);
    // No value is returned to Lua on any path.
    return 0;
}

void Frame::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::RegisterObjectFunction<Frame>(table, "SetFrameTexture", &SetTextureFromLua<Frame, &Frame::SetTexture>);
    // Sets the main, hover, focus and hover-focus textures to one texture, leaving the disabled
    // one; an argument giving no texture changes nothing.
    LUA::RegisterObjectFunction<Frame>(table, "SetFrameTextures",
                                       [](Frame& self, lua_State* state)
                                       {
                                           if (GUI::Texture* texture = TextureFromLuaArgument(state, 2))
                                           {
                                               self.SetTexture(texture);
                                               self.SetHoverTexture(texture);
                                               self.SetFocusTexture(texture);
                                               self.SetHoverFocusTexture(texture);
                                           }
                                           return 0;
                                       });
    LUA::RegisterObjectFunction<Frame>(table, "SetDisabledTexture",
                                       &SetTextureFromLua<Frame, &Frame::SetDisabledTexture>);
    LUA::RegisterObjectFunction<Frame>(table, "SetHoverTexture", &SetTextureFromLua<Frame, &Frame::SetHoverTexture>);
    LUA::RegisterObjectFunction<Frame>(table, "SetFocusTexture", &SetTextureFromLua<Frame, &Frame::SetFocusTexture>);
    LUA::RegisterObjectFunction<Frame>(table, "SetHoverFocusTexture",
                                       &SetTextureFromLua<Frame, &Frame::SetHoverFocusTexture>);
    LUA::RegisterObjectFunction<Frame>(table, "LoadFrameTexture",
                                       [](Frame& self, lua_State* state) { return self.LoadFrameTexture(state); });
    LUA::RegisterObjectFunction<Frame>(table, "CopyTexture",
                                       [](Frame& self, lua_State* state)
                                       {
                                           // Returns the one value pushed for the main texture.
                                           PushTextureCopy(state, self.Texture);
                                           return 1;
                                       });
}

template <> FrameFactory& FrameFactory::Instance()
{
    // Built once, on the first call; each property pairs a reader going through the frame's setter
    // with a writer of the matching field.
    static FrameFactory* instance = []
    {
        auto* factory = new FrameFactory(Vocabulary[kFrameClass]);
        factory->RegisterProperty(Vocabulary[kTextureProperty], &ReadFrameTexture<&Frame::SetTexture>,
                                  &WriteTextureProperty<&Frame::Texture>);
        factory->RegisterProperty(Vocabulary[kDisabledTextureProperty], &ReadFrameTexture<&Frame::SetDisabledTexture>,
                                  &WriteTextureProperty<&Frame::DisabledTexture>);
        factory->RegisterProperty(Vocabulary[kHoverTextureProperty], &ReadFrameTexture<&Frame::SetHoverTexture>,
                                  &WriteTextureProperty<&Frame::HoverTexture>);
        factory->RegisterProperty(Vocabulary[kFocusTextureProperty], &ReadFrameTexture<&Frame::SetFocusTexture>,
                                  &WriteTextureProperty<&Frame::FocusTexture>);
        factory->RegisterProperty(Vocabulary[kHoverFocusTextureProperty],
                                  &ReadFrameTexture<&Frame::SetHoverFocusTexture>,
                                  &WriteTextureProperty<&Frame::HoverFocusTexture>);
        return factory;
    }();
    return *instance;
}

template <> Widget* FrameFactory::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    auto* frame = new Frame;
    // Read runs the property readers, so a main texture read here gives both colours their
    // defaults through ApplyTextureColors.
    Read(frame, document, element);
    // A frame that would draw nothing is not made.
    if (IsTransparent(frame->EnabledColor) && IsTransparent(frame->DisabledColor))
    {
        delete frame;
        return nullptr;
    }
    return frame;
}
} // namespace GUI

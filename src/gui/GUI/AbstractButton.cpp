/*
 * Implements the base of text-carrying buttons: sizing, drawing, placing the shortened text, the
 * checked state, and its Lua and XML bindings. During layout, UpdateWidth and UpdateHeight set the
 * margins and measure the full text through TextBlock. UpdateText then puts the shortened text
 * into the inset rectangle. Every change to the checked state passes through ChangeChecked, which
 * emits "changed()" only on a real change. A click toggles the state through ToggleConnection,
 * which stays blocked while the button is not checkable. The register at the end lists the XML
 * properties, each with a reader and a writer.
 */
#include "gui/GUI/AbstractButton.h"

#include "core/LUA/Binding.h"
#include "display/Color.h"
#include "gui/GUI/Alignment.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WidgetProperties.h"

#include <algorithm>

namespace GUI
{
namespace
{
const char kAbstractButtonClass[] = "GUI::AbstractButton";

// A length less twice a margin, never below 0.
int32_t InsetLength(int32_t length, uint32_t margin)
{
    // Works in 64 bits so 2 * margin cannot overflow. For length 10 and margin 8, min(16, 10) = 10
    // gives 0. A negative length is returned unchanged.
    return length - int32_t(std::min<int64_t>(2 * int64_t(margin), std::max(length, 0)));
}

// Every reader here returns false, whether or not the value was read.
bool ReadTextColor(ParsedXML*, AbstractButton* button, const xercesc::DOMElement* value)
{
    std::string color;
    if (ReadTextValue(value, kStringTag, color))
        button->SetTextColor(DPY::StringToColor(color));
    return false;
}

void WriteTextColor(AbstractButton* button, xercesc::DOMElement* element)
{
    // Writes the effective colour, the one in use, rather than the enabled one.
    WriteValue(element, kStringTag, DPY::ColorToString(button->TextColor.Effective));
}

bool ReadAlignment(ParsedXML*, AbstractButton* button, const xercesc::DOMElement* value)
{
    std::string alignment;
    if (ReadTextValue(value, kSetTag, alignment))
        button->SetAlignment(alignment);
    return false;
}

void WriteAlignment(AbstractButton* button, xercesc::DOMElement* element)
{
    // Writes from StoredAlignment, which SetAlignment copies out of TextBlock.
    WriteValue(element, kSetTag, AlignmentToText(button->StoredAlignment.Horizontal, button->StoredAlignment.Vertical));
}

bool ReadButtonText(ParsedXML*, AbstractButton* button, const xercesc::DOMElement* value)
{
    std::string text;
    if (ReadTranslatedText(value, text))
        button->SetText(text);
    return false;
}

void WriteButtonText(AbstractButton* button, xercesc::DOMElement* element)
{
    // Writes Text as stored, that is, after translation on reading.
    WriteValue(element, kStringTag, button->Text);
}
} // namespace

AbstractButton::AbstractButton()
{
    // Each click calls SwitchChecked; the block on the next line stops this until
    // SetCheckable(true).
    ToggleConnection = ConnectSignal(SYS::Symbol(Vocabulary[kClickedSignal]), [this](Widget*) { SwitchChecked(); });
    toggleBlock_ = boost::signals2::shared_connection_block(ToggleConnection, true);
    // Stretch 0 makes the size follow the text and textures in UpdateWidth and UpdateHeight.
    HorizontalStretch = 0;
    VerticalStretch = 0;
    Focusable = true;
    Pressable = true;
    TextBlock.HorizontalAlignment = 2;
    TextBlock.VerticalAlignment = 2;
    // Wrap mode 0 is a mode other than 1, so UpdateText shortens the text onto one line.
    TextBlock.WrapMode = 0;
}

AbstractButton::~AbstractButton()
{
    CheckedTexture = PressedTexture = nullptr;
}

void AbstractButton::Draw()
{
    DrawButton(GetRect());
}

void AbstractButton::DrawButton(const GUI::Rect& r) const
{
    // The pressed texture wins only while pressed and set. Without any texture, the colour is
    // filled unless transparent, and the checked texture is drawn last, on top.
    const GUI::Texture* texture = Pressed && PressedTexture ? PressedTexture : GetCurrentTexture();
    if (texture)
        texture->Draw(Color, r);
    else if (!IsTransparent(Color))
        DrawFilled(r, Color);
    if (Checked && CheckedTexture)
        CheckedTexture->Draw(Color, r);
}

// The full text is measured, and UpdateText then restores the shortened one. With MaxGlyphWidth 10
// and MinimumCharacterCount 8, the base is 80 pixels.
uint32_t AbstractButton::ContentWidth()
{
    // The full text, since the block may hold the shortened one.
    TextBlock.SetText(Text);
    const GUI::Font* font = TextBlock.Font;
    const uint32_t base = font ? font->MaxGlyphWidth * TextBlock.MinimumCharacterCount : 0;
    if (HorizontalStretch != 0)
        return base;
    TextBlock.UpdateLayout();
    const uint32_t width = TextBlock.NaturalWidth;
    // Puts the shortened text back, since SetText above replaced it.
    UpdateText();
    return std::max(base, width);
}

// The wrap mode chosen here decides whether UpdateText shortens the text.
uint32_t AbstractButton::ContentHeight(int32_t availableWidth)
{
    TextBlock.SetText(Text);
    const GUI::Font* font = TextBlock.Font;
    uint32_t height = font ? font->GlyphHeight : 0;
    if (VerticalStretch != 0)
    {
        TextBlock.WrapMode = 1;
        // A width of 0 or less keeps the one-line height.
        if (availableWidth > 0)
            height = font ? uint32_t(font->GetTextHeight(uint32_t(availableWidth), Text)) : 0;
    }
    else
        TextBlock.WrapMode = 0;
    UpdateText();
    return height;
}

void AbstractButton::UpdateWidth()
{
    // The margin is the larger of the texture's block width and the padding. Without a texture, or
    // with block width 0, the result is at least the texture's width. For padding 4, content 50
    // and texture width 64, 58 becomes 64.
    const uint32_t block = Texture ? Texture->Properties->GetBlockWidth() : 0;
    MarginX = std::max(block, Padding);
    uint32_t width = ContentWidth() + 2 * MarginX;
    if (!Texture || block == 0)
        width = std::max(width, Texture ? uint32_t(Texture->Width) : 0u);
    ClampWidth(width);
}

void AbstractButton::UpdateHeight()
{
    const uint32_t block = Texture ? Texture->Properties->GetBlockHeight() : 0;
    MarginY = std::max(block, Padding);
    // Wraps at the current Rect.width less both margins.
    uint32_t height = ContentHeight(Rect.width - 2 * int32_t(MarginX)) + 2 * MarginY;
    if (!Texture || block == 0)
        height = std::max(height, Texture ? uint32_t(Texture->Height) : 0u);
    ClampHeight(height);
}

GUI::Rect AbstractButton::Inset(const GUI::Rect& r, uint32_t marginX, uint32_t marginY)
{
    return GUI::Rect{r.x + int32_t(marginX), r.y + int32_t(marginY), InsetLength(r.width, marginX),
                     InsetLength(r.height, marginY)};
}

GUI::Rect AbstractButton::GetTextRect()
{
    return Inset(GetRect(), MarginX, MarginY);
}

void AbstractButton::UpdateText(const GUI::Rect& r)
{
    // Shortened only for a one-line text with a font on a visible widget; a negative width counts
    // as 0.
    if (TextBlock.WrapMode != 1 && TextBlock.Font && IsVisible())
        TextBlock.SetText(elision_.Get(Text, TextBlock.Font, uint32_t(std::max(r.width, 0))));
    else
        TextBlock.SetText(Text);
    TextBlock.SetBox(r);
}

void AbstractButton::Refresh()
{
    UpdateColor();
    UpdateText();
}

void AbstractButton::UpdateColor()
{
    Color = ComputeColor();
    // DisabledColor is copied in each time, so a change to it reaches the text.
    TextColor.Disabled = DisabledColor;
    TextColor.Effective = ComputeColor(TextColor.Enabled, TextColor.Disabled);
}

const std::string& AbstractButton::GetText()
{
    return Text;
}

void AbstractButton::SetText(const std::string& text)
{
    // An equal text returns early and is not measured again.
    if (text == Text)
        return;
    Text = text;
    UpdateText();
}

void AbstractButton::SetCheckable(bool checkable)
{
    Checkable = checkable;
    if (checkable)
    {
        toggleBlock_.unblock();
        return;
    }
    // Uncheck runs while Checkable is already false, so a checked button emits "changed()" before
    // its toggle is blocked.
    Uncheck();
    toggleBlock_.block();
}

void AbstractButton::ChangeChecked(bool checked)
{
    if (checked == Checked)
        return;
    // Only a real change sets Checked and emits "changed()".
    Checked = checked;
    Call(Vocabulary[kChangedSignal]);
}

void AbstractButton::SetChecked(bool checked)
{
    // "& Checkable" keeps a button that is not checkable unchecked.
    ChangeChecked(checked && Checkable);
}

void AbstractButton::SwitchChecked()
{
    // Checked becomes false; unchecked becomes Checkable.
    ChangeChecked(!Checked && Checkable);
}

void AbstractButton::Check()
{
    ChangeChecked(Checkable);
}

void AbstractButton::Uncheck()
{
    ChangeChecked(false);
}

void AbstractButton::ReplaceToggle(const std::function<void()>& slot)
{
    ToggleConnection.disconnect();
    ToggleConnection = ConnectSignal(SYS::Symbol(Vocabulary[kClickedSignal]), [slot](Widget*) { slot(); });
    // The new connection starts blocked exactly when the button is not checkable. Replacing
    // toggleBlock_ also drops the old block object.
    toggleBlock_ = boost::signals2::shared_connection_block(ToggleConnection, !Checkable);
}

void AbstractButton::SetFont(GUI::Font* font)
{
    TextBlock.Font = font;
    // Dirty makes the next layout measure with the new font.
    TextBlock.Dirty = true;
}

void AbstractButton::SetTextColor(uint32_t argb)
{
    TextColor.Enabled = argb;
    TextColor.Disabled = DisabledColor;
    TextColor.Effective = ComputeColor(TextColor.Enabled, TextColor.Disabled);
}

void AbstractButton::SetAlignment(const std::string& alignment)
{
    // TextBlock parses the text; both codes are then copied for writing the property back.
    TextBlock.SetAlignment(alignment);
    StoredAlignment.Vertical = uint32_t(TextBlock.VerticalAlignment);
    StoredAlignment.Horizontal = uint32_t(TextBlock.HorizontalAlignment);
}

void AbstractButton::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    // The frame's methods are registered first, then these are added to the same table.
    Frame::RegisterLuaMethods(table);
    using LUA::RegisterMethod;
    using LUA::RegisterObjectFunction;
    RegisterMethod<AbstractButton>(table, "IsCheckable", &AbstractButton::IsCheckable);
    RegisterMethod<AbstractButton>(table, "SetCheckable", &AbstractButton::SetCheckable);
    RegisterMethod<AbstractButton>(table, "SwitchChecked", &AbstractButton::SwitchChecked);
    RegisterMethod<AbstractButton>(table, "IsChecked", &AbstractButton::IsChecked);
    RegisterMethod<AbstractButton>(table, "SetChecked", &AbstractButton::SetChecked);
    RegisterMethod<AbstractButton>(table, "Check", &AbstractButton::Check);
    RegisterMethod<AbstractButton>(table, "Uncheck", &AbstractButton::Uncheck);
    RegisterObjectFunction<AbstractButton>(table, "Text", [](AbstractButton& self) { return self.GetText(); });
    RegisterObjectFunction<AbstractButton>(table, "SetText",
                                           [](AbstractButton& self, std::string text) { self.SetText(text); });
    RegisterObjectFunction<AbstractButton>(
        table, "SetFont", [](AbstractButton& self, std::string name) { self.SetFont(FindFont(name)); });
    RegisterObjectFunction<AbstractButton>(table, "SetPressedTexture",
                                           &SetTextureFromLua<AbstractButton, &AbstractButton::SetPressedTexture>);
    RegisterObjectFunction<AbstractButton>(table, "SetCheckedTexture",
                                           &SetTextureFromLua<AbstractButton, &AbstractButton::SetCheckedTexture>);
    RegisterObjectFunction<AbstractButton>(table, "SetTextColor",
                                           [](AbstractButton& self, std::string color)
                                           { self.SetTextColor(DPY::StringToColor(color)); });
}

// Built on the first call and never freed.
template <> AbstractButtonRegister& AbstractButtonRegister::Instance()
{
    static AbstractButtonRegister* instance = []
    {
        auto* level = new AbstractButtonRegister(kAbstractButtonClass);
        level->RegisterProperty(Vocabulary[kPressedTextureProperty],
                                &ReadTextureProperty<&AbstractButton::PressedTexture>,
                                &WriteTextureProperty<&AbstractButton::PressedTexture>);
        level->RegisterProperty(Vocabulary[kCheckedTextureProperty],
                                &ReadTextureProperty<&AbstractButton::CheckedTexture>,
                                &WriteTextureProperty<&AbstractButton::CheckedTexture>);
        level->RegisterProperty(Vocabulary[kFontTag], &ReadFontProperty<&AbstractButton::SetFont>,
                                &WriteFontProperty<AbstractButton>);
        level->RegisterProperty(Vocabulary[kTextColorProperty], &ReadTextColor, &WriteTextColor);
        level->RegisterProperty(Vocabulary[kAlignmentProperty], &ReadAlignment, &WriteAlignment);
        level->RegisterProperty(Vocabulary[kTextProperty], &ReadButtonText, &WriteButtonText);
        level->RegisterProperty(Vocabulary[kPaddingProperty], &ReadNumberProperty<&AbstractButton::Padding>,
                                &WriteNumberProperty<&AbstractButton::Padding>);
        // Read through SetCheckable, so the toggle's block follows the value.
        level->RegisterProperty(Vocabulary[kCheckableProperty], &ReadBoolProperty<&AbstractButton::SetCheckable>,
                                &WriteBoolProperty<&AbstractButton::Checkable>);
        // Read through SetChecked, so "checked" read while the button is not yet checkable is
        // dropped.
        level->RegisterProperty(Vocabulary[kCheckedProperty], &ReadBoolProperty<&AbstractButton::SetChecked>,
                                &WriteBoolProperty<&AbstractButton::Checked>);
        return level;
    }();
    return *instance;
}
} // namespace GUI

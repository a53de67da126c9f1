/*
 * Shows a text string in a font inside the widget's rectangle. The full text is kept in Text,
 * while TextBlock holds what is drawn. UpdateWidth and UpdateHeight measure a natural size, clamp
 * it, and then call UpdateText. UpdateText chooses between the full text and a shortened copy and
 * places the block in the current rectangle. Setters for text, alignment and font feed this path
 * from XML properties and Lua methods.
 */
#include "gui/GUI/Label.h"

#include "core/LUA/Binding.h"
#include "display/Color.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/WidgetProperties.h"
#include "gui/GUI/WindowHandler.h"

namespace GUI
{
namespace
{
bool ReadTextColor(ParsedXML*, Label* label, const xercesc::DOMElement* value)
{
    std::string color;
    if (ReadTextValue(value, kStringTag, color))
        label->SetEnabledColorValue(DPY::StringToColor(color));
    return false;
}

void WriteTextColor(Label* label, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, DPY::ColorToString(label->EnabledColor));
}

bool ReadLabelText(ParsedXML*, Label* label, const xercesc::DOMElement* value)
{
    std::string text;
    if (ReadTranslatedText(value, text))
        label->SetText(text);
    return false;
}

void WriteLabelText(Label* label, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, label->Text);
}

bool ReadAlignment(ParsedXML*, Label* label, const xercesc::DOMElement* value)
{
    std::string alignment;
    if (ReadTextValue(value, kSetTag, alignment))
        label->SetAlignment(alignment);
    return false;
}

void WriteAlignment(Label* label, xercesc::DOMElement* element)
{
    WriteValue(element, kSetTag, label->GetAlignmentText());
}
} // namespace

void Label::Draw()
{
    TextBlock.Draw(Color);
}

void Label::UpdateWidth()
{
    TextBlock.SetText(Text);
    uint32_t natural = 0;
    // A horizontally stretching label asks only for room for a minimum number of its widest
    // glyphs. With MaxGlyphWidth 10 and MinimumCharacterCount 8 that is 80, whatever the text.
    // Without a font it asks for 0.
    if (HorizontalStretch != 0)
        natural = TextBlock.Font ? TextBlock.Font->MaxGlyphWidth * TextBlock.MinimumCharacterCount : 0;
    else
    {
        // A fixed-width label is laid out to measure the text's own width.
        TextBlock.UpdateLayout();
        natural = TextBlock.NaturalWidth;
    }
    ClampWidth(natural);
    UpdateText();
}

void Label::UpdateHeight()
{
    TextBlock.SetText(Text);
    const GUI::Font* font = TextBlock.Font;
    uint32_t natural = font ? font->GlyphHeight : 0;
    // A vertically stretching label wraps and asks for the height of the text wrapped at its
    // current width. A width of 0 keeps one glyph height.
    if (VerticalStretch != 0)
    {
        TextBlock.WrapMode = 1;
        if (const uint32_t width = uint32_t(GetRect().width); width != 0)
            natural = font ? uint32_t(font->GetTextHeight(width, Text)) : 0;
    }
    else
        TextBlock.WrapMode = 0;
    // Wrap mode was just chosen above, so UpdateText picks full or shortened text to match it.
    ClampHeight(natural);
    UpdateText();
}

void Label::Refresh()
{
    UpdateColor();
    UpdateText();
}

void Label::UpdateText()
{
    // Only an unwrapped, visible label is shortened to its width. A wrapped or hidden one gets the
    // full text.
    if (TextBlock.WrapMode != 1 && IsVisible())
        TextBlock.SetText(elision_.Get(Text, TextBlock.Font, uint32_t(GetRect().width)));
    else
        TextBlock.SetText(Text);
    TextBlock.SetBox(GetRect());
}

void Label::SetText(const std::string& text)
{
    // The same text again changes nothing and emits no signal.
    if (text == Text)
        return;
    Text = text;
    UpdateText();
    // Emitted after the displayed text is updated, so handlers see the new state.
    Call(Vocabulary[kChangedSignal]);
}

void Label::SetAlignment(const std::string& alignment)
{
    TextBlock.SetAlignment(alignment);
    UpdateText();
}

void Label::SetFont(GUI::Font* font)
{
    TextBlock.Font = font;
    // Marked dirty without calling UpdateText, so the shortened text may lag until the next
    // layout.
    TextBlock.Dirty = true;
}

void Label::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::RegisterObjectFunction<Label>(table, "SetText",
                                       [](Label& self, lua_State* state)
                                       {
                                           self.SetText(LUA::GetCheckedArgument<std::string>(state, 2));
                                           return 0;
                                       });
    LUA::RegisterObjectFunction<Label>(table, "Text",
                                       [](Label& self, lua_State* state)
                                       {
                                           // Pushed with its length, so embedded zero bytes reach
                                           // Lua intact.
                                           lua_pushlstring(state, self.Text.data(), self.Text.size());
                                           return 1;
                                       });
    LUA::RegisterObjectFunction<Label>(table, "SetFont",
                                       [](Label& self, lua_State* state)
                                       {
                                           self.SetFont(FindFont(LUA::GetCheckedArgument<std::string>(state, 2)));
                                           return 0;
                                       });
}

template <> LabelFactory& LabelFactory::Instance()
{
    static LabelFactory* instance = []
    {
        auto* factory = new LabelFactory(Vocabulary[kQLabel]);
        factory->RegisterProperty(Vocabulary[kFontTag], &ReadFontProperty<&Label::SetFont>, &WriteFontProperty<Label>);
        factory->RegisterProperty(Vocabulary[kTextColorProperty], &ReadTextColor, &WriteTextColor);
        factory->RegisterProperty(Vocabulary[kTextProperty], &ReadLabelText, &WriteLabelText);
        factory->RegisterProperty(Vocabulary[kAlignmentProperty], &ReadAlignment, &WriteAlignment);
        return factory;
    }();
    return *instance;
}
} // namespace GUI

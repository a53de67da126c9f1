#include "gui/GUI/Label.h"

#include "core/LUA/Binding.h"
#include "display/Color.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Translate.h"
#include "gui/GUI/WidgetProperties.h"
#include "gui/GUI/WindowHandler.h"

namespace GUI
{
namespace
{
const char kEllipsis[] = "...";

GUI::Font* FontNamed(const std::string& name)
{
    FontHandler* fonts = FontHandler::InstancePointer();
    return fonts ? fonts->Get(name) : nullptr;
}

// A value element of that tag with a text.
bool ReadText(const xercesc::DOMElement* value, Word tag, std::string& text)
{
    return XML::GetTagName(value) == Vocabulary[tag] && GetLatin1Text(value, text);
}

bool ReadFont(ParsedXML*, Label* label, const xercesc::DOMElement* value)
{
    std::string name;
    if (ReadText(value, kFontTag, name))
        label->SetFont(FontNamed(name));
    return false;
}

void WriteFont(Label* label, xercesc::DOMElement* element)
{
    WriteValue(element, kFontTag, FontHandler::GetFontName(label->TextBlock.Font));
}

bool ReadTextColor(ParsedXML*, Label* label, const xercesc::DOMElement* value)
{
    std::string color;
    if (ReadText(value, kStringTag, color))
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
    if (XML::GetTagName(value) == Vocabulary[kStringTag] && XML::GetText(value, text))
        label->SetText(Translate(text));
    return false;
}

void WriteLabelText(Label* label, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, label->Text);
}

bool ReadAlignment(ParsedXML*, Label* label, const xercesc::DOMElement* value)
{
    std::string alignment;
    if (ReadText(value, kSetTag, alignment))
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
    ShowText(Text);
    uint32_t natural = 0;
    if (HorizontalStretch != 0)
        natural = TextBlock.Font ? TextBlock.Font->MaxGlyphWidth * TextBlock.MinimumCharacterCount : 0;
    else
    {
        TextBlock.UpdateLayout();
        natural = TextBlock.NaturalWidth;
    }
    ClampWidth(natural);
    UpdateText();
}

void Label::UpdateHeight()
{
    ShowText(Text);
    const GUI::Font* font = TextBlock.Font;
    uint32_t natural = font ? font->GlyphHeight : 0;
    if (VerticalStretch != 0)
    {
        TextBlock.WrapMode = 1;
        if (const uint32_t width = uint32_t(GetRect().width); width != 0)
            natural = font ? uint32_t(font->GetTextHeight(width, Text)) : 0;
    }
    else
        TextBlock.WrapMode = 0;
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
    if (TextBlock.WrapMode != 1 && IsVisible())
        ShowText(Elide(uint32_t(GetRect().width)));
    else
        ShowText(Text);
    TextBlock.SetBox(GetRect());
}

void Label::SetText(const std::string& text)
{
    if (text == Text)
        return;
    Text = text;
    UpdateText();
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
                                           lua_pushlstring(state, self.Text.data(), self.Text.size());
                                           return 1;
                                       });
    LUA::RegisterObjectFunction<Label>(table, "SetFont",
                                       [](Label& self, lua_State* state)
                                       {
                                           self.SetFont(FontNamed(LUA::GetCheckedArgument<std::string>(state, 2)));
                                           return 0;
                                       });
}

const std::string& Label::Elide(uint32_t width)
{
    const GUI::Font* font = TextBlock.Font;
    if (elision_.valid && elision_.font == font && elision_.width == width && elision_.text == Text)
        return elision_.shown;
    elision_.text = Text;
    elision_.font = font;
    elision_.width = width;
    elision_.valid = true;
    elision_.shown = Text;
    if (!font || font->GetTextWidth(Text) <= width)
        return elision_.shown;
    // The longest prefix that fits with the ellipsis; the ellipsis alone when none does.
    size_t length = Text.size();
    do
    {
        --length;
        elision_.shown.assign(Text, 0, length);
        elision_.shown += kEllipsis;
    } while (length > 0 && font->GetTextWidth(elision_.shown) > width);
    return elision_.shown;
}

void Label::ShowText(const std::string& text)
{
    if (TextBlock.Text == text)
        return;
    TextBlock.Text = text;
    TextBlock.Dirty = true;
}

template <> LabelFactory& LabelFactory::Instance()
{
    static LabelFactory* instance = []
    {
        auto* factory = new LabelFactory(Vocabulary[kQLabel]);
        factory->RegisterProperty(Vocabulary[kFontTag], &ReadFont, &WriteFont);
        factory->RegisterProperty(Vocabulary[kTextColorProperty], &ReadTextColor, &WriteTextColor);
        factory->RegisterProperty(Vocabulary[kTextProperty], &ReadLabelText, &WriteLabelText);
        factory->RegisterProperty(Vocabulary[kAlignmentProperty], &ReadAlignment, &WriteAlignment);
        return factory;
    }();
    return *instance;
}
} // namespace GUI

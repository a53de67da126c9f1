/*
 * Reads and writes widget properties held in XML value elements, with tag names looked up in
 * Vocabulary, and builds the widget-level XMLRegister that maps each property name to a reader and
 * an optional writer. Each reader first checks the value element's tag and returns false on a
 * mismatch. Most readers also return false after applying the value, while ReadGeometry,
 * ReadPosition and ReadSize return true once they have taken it. Written text goes through
 * WriteValue, which converts it from Latin-1 to UTF-8. The register is built once, on the first
 * call to Instance.
 */
#include "gui/GUI/WidgetProperties.h"

#include "display/Color.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/SizePolicy.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/Translate.h"
#include "platform/window/TextEncoding.h"
#include "sound/SoundManager.h"

#include <locale>
#include <sstream>

namespace GUI
{
const char* BoolToString(bool value)
{
    return value ? "true" : "false";
}

// On a tag mismatch or when GetText fails, result is left untouched; any text other than exactly
// "true" reads as false.
bool ReadBoolValue(const xercesc::DOMElement* value, bool& result)
{
    std::string text;
    if (XML::GetTagName(value) != Vocabulary[kBoolTag] || !XML::GetText(value, text))
        return false;
    result = text == "true";
    return true;
}

bool ReadNumberValue(const xercesc::DOMElement* value, int& result)
{
    std::string text;
    if (XML::GetTagName(value) != Vocabulary[kNumberTag] || !XML::GetText(value, text))
        return false;
    // Text that does not parse as an integer still returns true, with result set to 0.
    if (!XML::GetTextAsInt(value, result))
        result = 0;
    return true;
}

bool ReadFloatValue(const xercesc::DOMElement* value, float& result)
{
    const std::string tag = XML::GetTagName(value);
    std::string text;
    // Both the double tag and the number tag are accepted.
    if ((tag != Vocabulary[kDoubleTag] && tag != Vocabulary[kNumberTag]) || !XML::GetText(value, text))
        return false;
    if (!XML::GetTextAsFloat(value, result))
        result = 0.0f;
    return true;
}

std::string FloatToText(float value)
{
    std::ostringstream text;
    // The classic locale keeps the decimal separator a point whatever the global locale is.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

bool ReadOrientationValue(const xercesc::DOMElement* value, int32_t& result)
{
    std::string text;
    if (XML::GetTagName(value) != Vocabulary[kEnumTag] || !XML::GetText(value, text))
        return false;
    // Only the horizontal vocabulary name gives 1; every other text gives 0.
    result = text == Vocabulary[kHorizontal] ? 1 : 0;
    return true;
}

void WriteOrientationValue(xercesc::DOMElement* element, int32_t orientation)
{
    // An orientation of 1 writes the horizontal name; any other value writes the vertical name.
    WriteValue(element, kEnumTag, Vocabulary[orientation == 1 ? kHorizontal : kVertical]);
}

bool ReadTextValue(const xercesc::DOMElement* value, int tag, std::string& text)
{
    return XML::GetTagName(value) == Vocabulary[tag] && GetLatin1Text(value, text);
}

bool ReadTranslatedText(const xercesc::DOMElement* value, std::string& text)
{
    std::string source;
    if (XML::GetTagName(value) != Vocabulary[kStringTag] || !XML::GetText(value, source))
        return false;
    // The raw text, not a Latin-1 read, is passed to Translate.
    text = Translate(source);
    return true;
}

bool ReadFontValue(const xercesc::DOMElement* value, Font*& font)
{
    std::string name;
    if (!ReadTextValue(value, kFontTag, name))
        return false;
    // FindFont's result is stored even when it is null, and the read still counts as a match.
    font = FindFont(name);
    return true;
}

void WriteFontValue(const Font* font, xercesc::DOMElement* element)
{
    WriteValue(element, kFontTag, FontHandler::GetFontName(font));
}

bool ReadTextureValue(const xercesc::DOMElement* value, Texture*& texture)
{
    if (XML::GetTagName(value) != Vocabulary[kPixmapTag])
        return false;
    std::string name;
    // The return of GetLatin1Text is ignored, so an empty text passes an empty name to
    // TextureFromPropertyValue and the read still returns true.
    GetLatin1Text(value, name);
    texture = TextureFromPropertyValue(name);
    return true;
}

std::string TextureName(const Texture* texture)
{
    // Returns empty when there is no texture or when the texture has no properties.
    return texture && texture->Properties ? texture->Properties->GetName() : std::string();
}

void WriteValue(xercesc::DOMElement* element, int tag, const std::string& text)
{
    // Appends a new child named by the tag's vocabulary word and sets its text after converting it
    // from Latin-1 to UTF-8.
    XML::SetText(Win::Utf8FromLatin1(text), XML::AddChildElement(element, Vocabulary[tag]));
}

namespace
{
// The child's number into value; a missing or unreadable child leaves it.
template <class T> void ReadChild(const xercesc::DOMElement* element, int tag, T& value)
{
    const xercesc::DOMElement* child = XML::FindChildElement(element, Vocabulary[tag]);
    // A signed T is parsed as an int and any other T through GetTextAsUnsigned; the number is
    // converted to T when it is assigned.
    if constexpr (std::is_signed_v<T>)
    {
        int number;
        if (XML::GetTextAsInt(child, number))
            value = number;
    }
    else
    {
        unsigned number;
        if (XML::GetTextAsUnsigned(child, number))
            value = number;
    }
}

bool HasTag(const xercesc::DOMElement* element, int tag)
{
    return XML::GetTagName(element) == Vocabulary[tag];
}

bool ReadGeometry(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    if (!HasTag(value, kRectTag))
        return false;
    // Missing children fall back to these zeros, not to the widget's current values.
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    ReadChild(value, kXChild, x);
    ReadChild(value, kYChild, y);
    ReadChild(value, kWidthChild, width);
    ReadChild(value, kHeightChild, height);
    // Position goes through SetPosition, while width and height go to the minimum size rather than
    // the current size.
    widget->SetPosition(x, y);
    widget->MinWidth = width;
    widget->MinHeight = height;
    return true;
}

bool ReadPosition(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    if (!HasTag(value, kRelativeTag))
        return false;
    // Writes Rect directly without SetPosition; a missing child keeps the current coordinate.
    ReadChild(value, kXChild, widget->Rect.x);
    ReadChild(value, kYChild, widget->Rect.y);
    return true;
}

// Instantiated once for the MinWidth/MinHeight pair and once for the MaxWidth/MaxHeight pair.
template <uint32_t Widget::*Width, uint32_t Widget::*Height>
bool ReadSize(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    if (!HasTag(value, kSizeTag))
        return false;
    ReadChild(value, kWidthChild, widget->*Width);
    ReadChild(value, kHeightChild, widget->*Height);
    return true;
}

bool ReadSizePolicyProperty(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    int32_t horizontal, vertical;
    ReadSizePolicy(value, horizontal, vertical);
    // A negative value from ReadSizePolicy leaves that direction's stretch unchanged.
    if (horizontal >= 0)
        widget->SetHorizontalStretch(static_cast<unsigned>(horizontal));
    if (vertical >= 0)
        widget->SetVerticalStretch(static_cast<unsigned>(vertical));
    return false;
}

void WriteSizePolicyProperty(Widget* widget, xercesc::DOMElement* element)
{
    WriteSizePolicy(widget->HorizontalStretch, widget->VerticalStretch, element);
}

void WritePressable(Widget* widget, xercesc::DOMElement* element)
{
    // Writes IsPressable() rather than the Pressable member that the reader sets.
    WriteValue(element, kBoolTag, BoolToString(widget->IsPressable()));
}

// A non-empty "string" value's text in Latin-1.
bool ReadString(const xercesc::DOMElement* value, std::string& text)
{
    return HasTag(value, kStringTag) && GetLatin1Text(value, text);
}

template <void (Widget::*Set)(uint32_t)> bool ReadColor(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    std::string text;
    // The color is set only when a string value with text was read.
    if (ReadString(value, text))
        (widget->*Set)(DPY::StringToColor(text));
    return false;
}

template <uint32_t Widget::*Color> void WriteColor(Widget* widget, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, DPY::ColorToString(widget->*Color));
}

template <void (Widget::*Set)(SND::SoundBuffer_ABC*)>
bool ReadSound(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    std::string name;
    // The sound is set only when the tag matches, the text is present and a SoundManager instance
    // exists; GetOrFallback supplies the buffer.
    if (HasTag(value, kSoundTag) && GetLatin1Text(value, name))
        if (SND::SoundManager* sounds = SND::SoundManager::InstancePointer())
            (widget->*Set)(sounds->GetOrFallback(name));
    return false;
}

void WriteSound(Widget*, xercesc::DOMElement* element)
{
    // Writes an empty sound element whatever sound the widget holds.
    WriteValue(element, kSoundTag, "");
}

bool ReadTooltip(ParsedXML*, Widget* widget, const xercesc::DOMElement* value)
{
    std::string text;
    // The tooltip is stored translated, and WriteTooltip writes that stored text back.
    if (HasTag(value, kStringTag) && XML::GetText(value, text))
        widget->Tooltip = Translate(text);
    return false;
}

void WriteTooltip(Widget* widget, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, widget->Tooltip);
}
} // namespace

const std::string& StyleNameOf(const Widget* widget)
{
    // Returns a reference that lives only as long as the widget.
    return widget->Name;
}

std::string StyleNameOf(const xercesc::DOMElement* element)
{
    // Returns the name attribute of the element's parent when that parent is a widget element,
    // converted from UTF-8 to Latin-1. A null element, any other parent, or a missing attribute
    // gives an empty string.
    const xercesc::DOMNode* parent = element ? element->getParentNode() : nullptr;
    std::string name;
    if (parent && parent->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
    {
        const auto* holder = static_cast<const xercesc::DOMElement*>(parent);
        if (XML::GetTagName(holder) == Vocabulary[kWidgetTag] &&
            XML::GetAttribute(holder, Vocabulary[kNameAttribute], name))
            return Win::Latin1FromUtf8(name);
    }
    return std::string();
}

template <> XMLRegister<Widget>& XMLRegister<Widget>::Instance()
{
    // The static is initialised once by the lambda, and the register it creates is never deleted.
    // Entries with a null writer (geometry, position, size hint, maximum size) are only read.
    static XMLRegister* instance = []
    {
        auto* level = new XMLRegister(Vocabulary[kWidgetClass]);
        level->RegisterProperty(Vocabulary[kGeometryProperty], &ReadGeometry, nullptr);
        level->RegisterProperty(Vocabulary[kPositionProperty], &ReadPosition, nullptr);
        level->RegisterProperty(Vocabulary[kSizeHintProperty], &ReadSize<&Widget::MinWidth, &Widget::MinHeight>,
                                nullptr);
        level->RegisterProperty(Vocabulary[kSizeMaxProperty], &ReadSize<&Widget::MaxWidth, &Widget::MaxHeight>,
                                nullptr);
        level->RegisterProperty(Vocabulary[kSizePolicyProperty], &ReadSizePolicyProperty, &WriteSizePolicyProperty);
        level->RegisterProperty(Vocabulary[kVisibleProperty], &ReadBoolProperty<&Widget::SetVisibility>,
                                &WriteBoolProperty<&Widget::Visible>);
        level->RegisterProperty(Vocabulary[kEnabledProperty], &ReadBoolProperty<&Widget::SetEnabled>,
                                &WriteBoolProperty<&Widget::Enabled>);
        // Focusable and Pressable are stored straight into members, while the other flags go
        // through setters.
        level->RegisterProperty(Vocabulary[kFocusableProperty], &ReadBoolProperty<&Widget::Focusable>,
                                &WriteBoolProperty<&Widget::Focusable>);
        level->RegisterProperty(Vocabulary[kCollapsedProperty], &ReadBoolProperty<&Widget::SetCollapsedFlag>,
                                &WriteBoolProperty<&Widget::Collapsed>);
        level->RegisterProperty(Vocabulary[kAnimatedProperty], &ReadBoolProperty<&Widget::SetAnimated>,
                                &WriteBoolProperty<&Widget::Animated>);
        level->RegisterProperty(Vocabulary[kPressableProperty], &ReadBoolProperty<&Widget::Pressable>, &WritePressable);
        level->RegisterProperty(Vocabulary[kColorProperty], &ReadColor<&Widget::SetEnabledColorValue>,
                                &WriteColor<&Widget::EnabledColor>);
        level->RegisterProperty(Vocabulary[kDisabledColorProperty], &ReadColor<&Widget::SetDisabledColorValue>,
                                &WriteColor<&Widget::DisabledColor>);
        // Both sound properties share WriteSound, so they are written back empty.
        level->RegisterProperty(Vocabulary[kClickedSoundProperty], &ReadSound<&Widget::SetClickedSound>, &WriteSound);
        level->RegisterProperty(Vocabulary[kHoverSoundProperty], &ReadSound<&Widget::SetHoverSound>, &WriteSound);
        level->RegisterProperty(Vocabulary[kToolTipProperty], &ReadTooltip, &WriteTooltip);
        return level;
    }();
    return *instance;
}
} // namespace GUI

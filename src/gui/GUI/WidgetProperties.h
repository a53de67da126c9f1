#pragma once

#include "gui/GUI/Widget.h"
#include "gui/GUI/XMLRegister.h"

#include <string>

namespace GUI
{
class Font;
class Texture;

// The register of the widget level, class name "GUI::Widget", at the end of every
// widget's chain.
template <> XMLRegister<Widget>& XMLRegister<Widget>::Instance();

// Readers and writers of typed value elements shared by the property tables.
const char* BoolToString(bool value);
// A "bool" element with text: true exactly for "true". False for another tag or
// an empty text, which leave the property as it is.
bool ReadBoolValue(const xercesc::DOMElement* value, bool& result);
// A "number" element's integer text; a text that is no integer reads as 0. False
// for another tag or an empty text.
bool ReadNumberValue(const xercesc::DOMElement* value, int& result);
// A value element of that tag with a text, in Latin-1. False for another tag or an empty text.
bool ReadTextValue(const xercesc::DOMElement* value, int tag, std::string& text);
// A "string" element's text through gettext, in Latin-1; false as ReadTextValue.
bool ReadTranslatedText(const xercesc::DOMElement* value, std::string& text);
// A "double" element's number, else a "number" element's, as a float; a text that is no number
// reads as 0. False for another tag or an empty text.
bool ReadFloatValue(const xercesc::DOMElement* value, float& result);
// Seven significant digits in the C locale, as float properties are written.
std::string FloatToText(float value);
// An "enum" orientation: "Qt::Horizontal" 1, any other text 0 (vertical). False for another tag or
// an empty text.
bool ReadOrientationValue(const xercesc::DOMElement* value, int32_t& result);
void WriteOrientationValue(xercesc::DOMElement* element, int32_t orientation);
// Appends a child of that tag holding the text.
void WriteValue(xercesc::DOMElement* element, int tag, const std::string& text);

template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*>
{
    using Class = C;
};
template <class C, class R, class A> struct MemberOf<R (C::*)(A)>
{
    using Class = C;
};
template <auto Member> using MemberClass = typename MemberOf<decltype(Member)>::Class;

// Gives the value to a setter or stores it in a member.
template <auto Member, class T> void Assign(MemberClass<Member>* target, T value)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Member)>)
        (target->*Member)(value);
    else
        target->*Member = value;
}

// A "bool" property stored in a member (a flag) or given to a setter.
template <auto Member> bool ReadBoolProperty(ParsedXML*, MemberClass<Member>* target, const xercesc::DOMElement* value)
{
    bool flag;
    if (ReadBoolValue(value, flag))
        Assign<Member>(target, flag);
    return false;
}
template <auto Flag> void WriteBoolProperty(MemberClass<Flag>* target, xercesc::DOMElement* element)
{
    WriteValue(element, kBoolTag, BoolToString(target->*Flag));
}

// A "number" property of a signed member; written as its unsigned decimal.
template <auto Member>
bool ReadNumberProperty(ParsedXML*, MemberClass<Member>* target, const xercesc::DOMElement* value)
{
    int number;
    if (ReadNumberValue(value, number))
        target->*Member = number;
    return false;
}
template <auto Member> void WriteNumberProperty(MemberClass<Member>* target, xercesc::DOMElement* element)
{
    WriteValue(element, kNumberTag, std::to_string(static_cast<uint32_t>(target->*Member)));
}

// A "font" value with a name: the font handler's font of that name, null when it has none.
bool ReadFontValue(const xercesc::DOMElement* value, Font*& font);
template <auto Set> bool ReadFontProperty(ParsedXML*, MemberClass<Set>* target, const xercesc::DOMElement* value)
{
    Font* font = nullptr;
    if (ReadFontValue(value, font))
        (target->*Set)(font);
    return false;
}
// The name of the font of the target's text block.
void WriteFontValue(const Font* font, xercesc::DOMElement* element);
template <class W> void WriteFontProperty(W* target, xercesc::DOMElement* element)
{
    WriteFontValue(target->TextBlock.Font, element);
}

// A "pixmap" value, even with an empty name, by the texture rule of ".ui" properties: null for "nil",
// the checkerboard for a name nothing defines. False for another tag.
bool ReadTextureValue(const xercesc::DOMElement* value, Texture*& texture);
// A texture property given to a setter or kept in a member, which takes the rule's answer even
// when null.
template <auto Member> bool ReadTextureProperty(ParsedXML*, MemberClass<Member>* target, const xercesc::DOMElement* value)
{
    Texture* texture = nullptr;
    if (!ReadTextureValue(value, texture))
        return false;
    Assign<Member>(target, texture);
    return true;
}
// What a "pixmap" value names: the texture's properties' name, empty without a texture.
std::string TextureName(const Texture* texture);
// A "double" (or "number") property given to a setter or stored in a float member.
template <auto Member> bool ReadFloatProperty(ParsedXML*, MemberClass<Member>* target, const xercesc::DOMElement* value)
{
    float number;
    if (ReadFloatValue(value, number))
        Assign<Member>(target, number);
    return false;
}
template <auto Member> void WriteFloatProperty(MemberClass<Member>* target, xercesc::DOMElement* element)
{
    WriteValue(element, kDoubleTag, FloatToText(target->*Member));
}

// A "string" property in Latin-1 given to a setter or stored in a member.
template <auto Member>
bool ReadStringProperty(ParsedXML*, MemberClass<Member>* target, const xercesc::DOMElement* value)
{
    std::string text;
    if (ReadTextValue(value, kStringTag, text))
        Assign<Member>(target, text);
    return false;
}
template <auto Member> void WriteStringProperty(MemberClass<Member>* target, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, target->*Member);
}

// An "enum" orientation given to a setter; written from the member.
template <auto Set> bool ReadOrientationProperty(ParsedXML*, MemberClass<Set>* target, const xercesc::DOMElement* value)
{
    int32_t orientation;
    if (ReadOrientationValue(value, orientation))
        (target->*Set)(orientation);
    return false;
}
template <auto Member> void WriteOrientationProperty(MemberClass<Member>* target, xercesc::DOMElement* element)
{
    WriteOrientationValue(element, target->*Member);
}

template <auto Slot> void WriteTextureProperty(MemberClass<Slot>* target, xercesc::DOMElement* element)
{
    WriteValue(element, kPixmapTag, TextureName(target->*Slot));
}
} // namespace GUI

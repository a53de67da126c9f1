#pragma once

#include "gui/GUI/Widget.h"
#include "gui/GUI/XMLRegister.h"

#include <string>

namespace GUI
{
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

// A "bool" property stored in a member (a flag) or given to a setter.
template <auto Member> bool ReadBoolProperty(ParsedXML*, MemberClass<Member>* target, const xercesc::DOMElement* value)
{
    bool flag;
    if (ReadBoolValue(value, flag))
    {
        if constexpr (std::is_member_function_pointer_v<decltype(Member)>)
            (target->*Member)(flag);
        else
            target->*Member = flag;
    }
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
} // namespace GUI

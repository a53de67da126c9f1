#pragma once

#include "core/XML/Dom.h"
#include "simulation/elements/AttributeHolder.h"

#include <xercesc/dom/DOMElement.hpp>

namespace LSD
{
template <class Traits> const AttributeMap* AttributeHolder<Traits>::FindAttributes() const
{
    for (const AttributeHolder* holder = this; holder; holder = holder->parent_)
        if (holder->own_)
            return holder->own_.get();
    return nullptr;
}

template <class Traits> const Attribute* AttributeHolder<Traits>::FindAttribute(SYS::Symbol name) const
{
    const AttributeMap* attributes = FindAttributes();
    if (!attributes)
        return nullptr;
    const auto found = attributes->find(name);
    return found == attributes->end() ? nullptr : &found->second;
}

template <class Traits> float AttributeHolder<Traits>::GetAttributeValue(SYS::Symbol name) const
{
    const Attribute* attribute = FindAttribute(name);
    return attribute ? attribute->value : 0.0f;
}

template <class Traits> bool AttributeHolder<Traits>::HasNonZeroAttribute(SYS::Symbol name) const
{
    const Attribute* attribute = FindAttribute(name);
    return attribute && attribute->value != 0.0f;
}

template <class Traits> void AttributeHolder<Traits>::CreateOwnAttributes()
{
    const AttributeMap* read = FindAttributes();
    own_ = read ? std::make_unique<AttributeMap>(*read) : std::make_unique<AttributeMap>();
}

template <class Traits> Attribute& AttributeHolder<Traits>::OwnAttribute(SYS::Symbol name)
{
    if (!own_)
        CreateOwnAttributes();
    return (*own_)[name];
}

template <class Traits> void AttributeHolder<Traits>::SetAttribute(SYS::Symbol name, float value)
{
    Attribute& attribute = OwnAttribute(name);
    const float old = attribute.value;
    attribute.SetValue(value);
    // A NaN compares unequal to itself: storing one always counts as a change.
    if (!(attribute.value == old))
        this->SetModified();
}

template <class Traits> void AttributeHolder<Traits>::AddToAttribute(SYS::Symbol name, float delta)
{
    SetAttribute(name, GetAttributeValue(name) + delta);
}

template <class Traits> float AttributeHolder<Traits>::SubtractFromAttribute(SYS::Symbol name, float delta)
{
    const float old = GetAttributeValue(name);
    SetAttribute(name, old - delta);
    return old;
}

template <class Traits> void AttributeHolder<Traits>::SetMinimum(SYS::Symbol name, float minimum)
{
    Attribute& attribute = OwnAttribute(name);
    attribute.minimum = minimum;
    attribute.SetValue(attribute.value);
}

template <class Traits> void AttributeHolder<Traits>::SetMaximum(SYS::Symbol name, float maximum)
{
    Attribute& attribute = OwnAttribute(name);
    attribute.maximum = maximum;
    attribute.SetValue(attribute.value);
}

template <class Traits> void AttributeHolder<Traits>::SetRange(SYS::Symbol name, float a, float b)
{
    Attribute& attribute = OwnAttribute(name);
    attribute.minimum = a < b ? a : b;
    attribute.maximum = a < b ? b : a;
    attribute.SetValue(attribute.value);
}

template <class Traits> void AttributeHolder<Traits>::ResetToDefinition()
{
    if (!parent_)
        return;
    const AttributeMap* definition = parent_->FindAttributes();
    if (!definition)
        return;
    // A copy: the first write may copy the very map being walked.
    const AttributeMap values = *definition;
    for (const auto& [name, attribute] : values)
        SetAttribute(name, attribute.value);
}

template <class Traits> void AttributeHolder<Traits>::PushAttributesTable(lua_State* state) const
{
    lua_newtable(state);
    if (const AttributeMap* attributes = FindAttributes())
        for (const auto& [name, attribute] : *attributes)
        {
            lua_pushstring(state, name.GetString().c_str());
            lua_pushnumber(state, attribute.value);
            lua_rawset(state, -3);
        }
}

template <class Traits> void ReadAttributesXml(AttributeHolder<Traits>& holder, const xercesc::DOMElement* element)
{
    for (const xercesc::DOMElement* attributes = XML::FindChildElement(element, "attributes"); attributes;
         attributes = XML::FindNextSiblingElement(attributes, "attributes"))
        for (const xercesc::DOMElement* attr = XML::FindChildElement(attributes, "attr"); attr;
             attr = XML::FindNextSiblingElement(attr, "attr"))
        {
            SYS::Symbol name;
            if (!XML::GetAttributeAsSymbol(attr, "name", name))
                continue;
            float value = 0.0f;
            if (!XML::GetAttributeAsFloat(attr, "value", value))
                value = 0.0f;
            holder.SetAttribute(name, value);
        }
}
} // namespace LSD

#pragma once

#include "simulation/elements/Attribute.h"

#include <lua.hpp>
#include <memory>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace LSD
{
// What is told when an attribute value changes.
template <class Traits> class Modifiable
{
public:
    virtual ~Modifiable() = default;
    virtual void SetModified() {}
};

// Named float attributes with a parent holder (an element's definition) whose values are read
// until this holder's first write copies them (copy on write). Writes clamp into each
// attribute's range; a write that changes a value calls SetModified. A missing attribute
// reads as 0.
template <class Traits> class AttributeHolder : public Modifiable<Traits>
{
public:
    AttributeHolder() = default;
    AttributeHolder(const AttributeHolder&) = delete;
    AttributeHolder& operator=(const AttributeHolder&) = delete;

    AttributeHolder* GetParent() const { return parent_; }
    void SetParent(AttributeHolder* parent) { parent_ = parent; }

    // The own map of the first holder up the chain that has one; null when none has.
    const AttributeMap* FindAttributes() const;
    // The attribute in FindAttributes only (no search further up), or null.
    const Attribute* FindAttribute(SYS::Symbol name) const;
    float GetAttributeValue(SYS::Symbol name) const;
    bool HasNonZeroAttribute(SYS::Symbol name) const;

    // This holder's own map: a copy of the map its reads use, or an empty one.
    void CreateOwnAttributes();
    void SetAttribute(SYS::Symbol name, float value);
    void AddToAttribute(SYS::Symbol name, float delta);
    // The value before the change.
    float SubtractFromAttribute(SYS::Symbol name, float delta);
    // Range changes clamp the value and tell nothing.
    void SetMinimum(SYS::Symbol name, float minimum);
    void SetMaximum(SYS::Symbol name, float maximum);
    void SetRange(SYS::Symbol name, float a, float b);
    // Writes every attribute of the parent's map (or its nearest ancestor's) onto this holder.
    void ResetToDefinition();

    // A new table of attribute name to value of FindAttributes, in state.
    void PushAttributesTable(lua_State* state) const;

private:
    Attribute& OwnAttribute(SYS::Symbol name);

    std::unique_ptr<AttributeMap> own_;
    AttributeHolder* parent_ = nullptr;
};

// Every "attr" with a "name" of every "attributes" child of element sets that attribute to its
// "value" (0 when missing or not a number), in document order.
template <class Traits> void ReadAttributesXml(AttributeHolder<Traits>& holder, const xercesc::DOMElement* element);
} // namespace LSD

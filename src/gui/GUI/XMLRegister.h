#pragma once

#include "core/XML/Dom.h"
#include "gui/GUI/Translate.h"
#include "gui/GUI/Vocabulary.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <xercesc/dom/DOMElement.hpp>

namespace GUI
{
class ParsedXML;
class Widget;
class WindowHandler;

// One named property of class C, read from the value element of a ".ui" "property".
template <class C> class AbstractXMLProperty
{
public:
    virtual ~AbstractXMLProperty() = default;
    virtual bool Read(ParsedXML* document, C* target, const xercesc::DOMElement* value) = 0;
    virtual void Write(C* target, xercesc::DOMElement* element) = 0;
};

template <class C, class Target = C> class XMLProperty : public AbstractXMLProperty<C>
{
public:
    using Reader = bool (*)(ParsedXML* document, Target* target, const xercesc::DOMElement* value);
    using Writer = void (*)(Target* target, xercesc::DOMElement* element);

    XMLProperty(Reader read, Writer write) : read_(read), write_(write) {}

    // False without a reader.
    bool Read(ParsedXML* document, C* target, const xercesc::DOMElement* value) override
    {
        return read_ && read_(document, static_cast<Target*>(target), value);
    }
    void Write(C* target, xercesc::DOMElement* element) override
    {
        if (write_)
            write_(static_cast<Target*>(target), element);
    }

private:
    Reader read_;
    Writer write_;
};

// The end of a register chain.
template <class C> class EmptyRegister
{
public:
    using Class = C;
};

template <class R> constexpr bool kIsChainEnd = std::is_same_v<R, EmptyRegister<typename R::Class>>;

// The name style rules match: a widget's own; for a layout or spacer, the name of
// the widget element that directly holds its element, else the empty name.
const std::string& StyleNameOf(const Widget* widget);
std::string StyleNameOf(const xercesc::DOMElement* element);

// The document's included style rules that select the class name and the name.
void ApplyStyleRules(const ParsedXML* document, const std::string& className, const std::string& name,
                     const std::function<void(const xercesc::DOMElement* rule)>& apply);

// Marks a named style as being applied for its lifetime; a style already being
// applied (a rule naming itself, directly or through others) is refused with a warning.
class NamedStyleScope
{
public:
    explicit NamedStyleScope(const std::string& style);
    ~NamedStyleScope();
    NamedStyleScope(const NamedStyleScope&) = delete;
    NamedStyleScope& operator=(const NamedStyleScope&) = delete;

    bool Entered() const { return entered_; }

private:
    bool entered_;
};

// The property set of class C, chained to the register of its base class: a name
// is looked up from the most derived level down, so a level may hide a base's
// property by registering the same name. One instance a class, made on first use
// (Instance, defined with each class) and kept for the process.
template <class C, class Base = EmptyRegister<C>> class XMLRegister
{
public:
    using Class = C;
    using BaseRegister = Base;

    static XMLRegister& Instance();
    virtual ~XMLRegister() = default;

    // The style rules for the target's name.
    virtual void ApplyStyles(ParsedXML* document, C* target, const xercesc::DOMElement* element)
    {
        if constexpr (std::is_base_of_v<Widget, C>)
            ApplyNamedStyles(document, target, StyleNameOf(target));
        else
            ApplyNamedStyles(document, target, StyleNameOf(element));
    }

    // A name already registered is replaced.
    template <class Target>
    void RegisterProperty(const std::string& name, typename XMLProperty<C, Target>::Reader read,
                          typename XMLProperty<C, Target>::Writer write)
    {
        Properties[name] = std::make_unique<XMLProperty<C, Target>>(read, write);
    }
    void RegisterProperty(const std::string& name, typename XMLProperty<C>::Reader read,
                          typename XMLProperty<C>::Writer write)
    {
        RegisterProperty<C>(name, read, write);
    }

    // Each "property" child with a "name", in document order, with its first child element.
    void ReadProperties(ParsedXML* document, C* target, const xercesc::DOMElement* element);

    // True at the end of the chain for a name nobody knows; "style" applies the
    // named style rules.
    bool SetProperty(const std::string& name, ParsedXML* document, C* target, const xercesc::DOMElement* value);

    // The rules of the whole chain whose name pattern matches name, base levels
    // first, each level selecting by its own class name. A document without
    // included resource files has none.
    void ApplyNamedStyles(ParsedXML* document, C* target, const std::string& name)
    {
        if constexpr (!kIsChainEnd<Base>)
            Base::Instance().ApplyNamedStyles(document, target, name);
        ApplyStyleRules(document, ClassName, name,
                        [&](const xercesc::DOMElement* rule) { ReadProperties(document, target, rule); });
    }

    std::map<std::string, std::unique_ptr<AbstractXMLProperty<C>>> Properties;
    // The name style rules select this level by.
    std::string ClassName;

protected:
    explicit XMLRegister(std::string className) : ClassName(std::move(className)) {}
};

template <class T> class XMLAbstractFactory
{
public:
    virtual ~XMLAbstractFactory() = default;
    virtual T* Create(ParsedXML* document, const xercesc::DOMElement* element) = 0;
};

// What a factory of C hands out: widgets as widgets, other items as themselves.
template <class C> using FactoryProduct = std::conditional_t<std::is_base_of_v<Widget, C>, Widget, C>;

// A register that also makes instances of C from ".ui" elements.
template <class C, class Base = EmptyRegister<C>>
class XMLFactory : public XMLRegister<C, Base>, public XMLAbstractFactory<FactoryProduct<C>>
{
public:
    static XMLFactory& Instance();

    // The widget with its defaults, its document and name, the style rules, then
    // the element's own properties, which override the rules.
    FactoryProduct<C>* Create(ParsedXML* document, const xercesc::DOMElement* element) override;
    // Those steps on a widget already made.
    void Read(C* widget, ParsedXML* document, const xercesc::DOMElement* element);

protected:
    using XMLRegister<C, Base>::XMLRegister;
};

template <class C, class Base>
void XMLRegister<C, Base>::ReadProperties(ParsedXML* document, C* target, const xercesc::DOMElement* element)
{
    for (const xercesc::DOMElement* property = XML::FindChildElement(element, Vocabulary[kPropertyTag]); property;
         property = XML::FindNextSiblingElement(property, Vocabulary[kPropertyTag]))
    {
        std::string name;
        if (XML::GetAttribute(property, Vocabulary[kNameAttribute], name))
            SetProperty(name, document, target, XML::FirstChildElement(property));
    }
}

template <class C, class Base>
bool XMLRegister<C, Base>::SetProperty(const std::string& name, ParsedXML* document, C* target,
                                       const xercesc::DOMElement* value)
{
    if (!target || !value || name.empty())
        return false;
    if (name == Vocabulary[kStyleProperty])
    {
        std::string style;
        if (XML::GetTagName(value) == Vocabulary[kStringTag])
        {
            GetLatin1Text(value, style);
            if (const NamedStyleScope scope(style); scope.Entered())
                ApplyNamedStyles(document, target, style);
        }
        return true;
    }
    const auto found = Properties.find(name);
    if (found != Properties.end())
        return found->second->Read(document, target, value);
    if constexpr (kIsChainEnd<Base>)
        return true;
    else
        return Base::Instance().SetProperty(name, document, target, value);
}

template <class C, class Base>
FactoryProduct<C>* XMLFactory<C, Base>::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    C* widget = new C;
    Read(widget, document, element);
    return widget;
}

template <class C, class Base>
void XMLFactory<C, Base>::Read(C* widget, ParsedXML* document, const xercesc::DOMElement* element)
{
    widget->Document = document;
    widget->ReadXML(element);
    this->ApplyStyles(document, widget, element);
    this->ReadProperties(document, widget, element);
}
} // namespace GUI

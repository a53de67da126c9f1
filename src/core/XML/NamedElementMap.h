#pragma once

#include <map>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace XML
{
// The elements of one document with a given tag, indexed by their "name"
// attribute; elements of the same name stay in document order.
class NamedElementMap
{
public:
    using Elements = std::vector<xercesc::DOMElement*>;

    // Takes the document over until Release; a null document gives an empty index.
    NamedElementMap(xercesc::DOMDocument* document, const std::string& tag);
    // Forgets the document without releasing it.
    ~NamedElementMap();
    NamedElementMap(const NamedElementMap&) = delete;
    NamedElementMap& operator=(const NamedElementMap&) = delete;

    void Add(xercesc::DOMElement* element, const std::string& name);
    std::vector<std::string> GetNames() const;
    // The elements of a name; an empty list when there are none.
    const Elements& GetElements(const std::string& name) const;
    xercesc::DOMElement* GetFirstElement() const { return firstElement_; }
    xercesc::DOMDocument* GetDocument() const { return document_; }
    // Empties the index and releases the document.
    void Release();

private:
    xercesc::DOMDocument* document_;
    std::map<std::string, Elements> index_;
    xercesc::DOMElement* firstElement_ = nullptr;
};
} // namespace XML

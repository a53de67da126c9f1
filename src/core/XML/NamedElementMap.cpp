/*
 * Builds, at construction, an index from each element's name attribute to the elements that carry
 * it, walking the document's elements of one tag in document order. Add appends to that index and
 * records the first element ever added. Release drops the index and the document together; after
 * it the map is empty and holds no document, so GetDocument answers null.
 */
#include "core/XML/NamedElementMap.h"

#include "core/XML/Dom.h"
#include "core/XML/Platform.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace XML
{
NamedElementMap::NamedElementMap(xercesc::DOMDocument* document, const std::string& tag) : document_(document)
{
    if (!document_)
        return;
    const TranscodedString wanted(tag);
    const xercesc::DOMNodeList* elements = document_->getElementsByTagName(wanted.Get());
    // The list walks the whole document to count it: once, not at every step.
    const XMLSize_t count = elements->getLength();
    for (XMLSize_t i = 0; i < count; ++i)
    {
        auto* element = static_cast<xercesc::DOMElement*>(elements->item(i));
        std::string name;
        // Elements without a name attribute stay out of the index and can never become the first
        // element.
        if (GetAttribute(element, "name", name))
            Add(element, name);
    }
}

NamedElementMap::~NamedElementMap() = default;

void NamedElementMap::Add(xercesc::DOMElement* element, const std::string& name)
{
    index_[name].push_back(element);
    if (!firstElement_)
        firstElement_ = element;
}

std::vector<std::string> NamedElementMap::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(index_.size());
    for (const auto& entry : index_)
        names.push_back(entry.first);
    return names;
}

const NamedElementMap::Elements& NamedElementMap::GetElements(const std::string& name) const
{
    // A shared empty list keeps the returned reference valid for names that were never added.
    static const Elements none;
    const auto found = index_.find(name);
    return found == index_.end() ? none : found->second;
}

void NamedElementMap::Release()
{
    if (!document_)
        return;
    index_.clear();
    firstElement_ = nullptr;
    document_->release();
    document_ = nullptr;
}
} // namespace XML

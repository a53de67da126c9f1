/*
 * Walks and edits Xerces DOM trees through helpers that accept null and report nothing. Lookups
 * build on FirstElementFrom, which skips siblings that are not elements. The typed readers first
 * fetch text or an attribute as UTF-8, then convert it whole, and leave their output untouched on
 * any failure. Text is gathered with the iterative ForEachDescendant, so tree depth never grows
 * the stack.
 */
#include "core/XML/Dom.h"

#include "core/XML/Platform.h"

#include <locale>
#include <sstream>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

namespace XML
{
namespace
{
xercesc::DOMElement* FirstElementFrom(xercesc::DOMNode* node)
{
    // Starts at node itself, so passing a first child finds the first element among the children.
    for (; node; node = node->getNextSibling())
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            return static_cast<xercesc::DOMElement*>(node);
    return nullptr;
}

xercesc::DOMElement* FirstElementFromWithTag(xercesc::DOMElement* element, const std::string& tag)
{
    // Transcoded once, then compared exactly against each element's tag.
    const TranscodedString wanted(tag);
    for (; element; element = FirstElementFrom(element->getNextSibling()))
        if (xercesc::XMLString::equals(element->getTagName(), wanted.Get()))
            return element;
    return nullptr;
}

// Converts the whole text, or fails: digits followed by anything, or nothing
// at all, do not convert.
template <class T> bool ConvertWhole(const std::string& text, T& value)
{
    std::istringstream stream(text);
    // The classic locale keeps the decimal point a '.' whatever the global locale is.
    stream.imbue(std::locale::classic());
    // Leading white space is not skipped: " 5" fails here, which GetTrimmedTextAs avoids by
    // trimming first.
    stream >> std::noskipws;
    T converted;
    stream >> converted;
    // Trailing text fails too: "12" converts, but "12abc", "" and an int of "99999999999"
    // (overflow sets failbit) do not, and value is left untouched.
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
        return false;
    value = converted;
    return true;
}

bool ConvertTruth(const std::string& text, bool& value)
{
    // Case matters: "True" and "1" fail.
    if (text != "true" && text != "false")
        return false;
    value = text == "true";
    return true;
}

std::string Trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // "  42\n" gives first 2 and last 3, so substr(2, 2) is "42"; all blanks give the empty
    // string, which no converter accepts.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

template <class T> bool GetTrimmedTextAs(const xercesc::DOMNode* node, T& value)
{
    std::string text;
    return GetText(node, text) && ConvertWhole(Trimmed(text), value);
}

template <class T> bool GetAttributeAs(const xercesc::DOMElement* element, const std::string& name, T& value)
{
    std::string text;
    return GetAttribute(element, name, text) && ConvertWhole(text, value);
}
} // namespace

xercesc::DOMElement* FirstChildElement(const xercesc::DOMNode* node)
{
    return node ? FirstElementFrom(node->getFirstChild()) : nullptr;
}

xercesc::DOMElement* NextSiblingElement(const xercesc::DOMNode* node)
{
    return node ? FirstElementFrom(node->getNextSibling()) : nullptr;
}

xercesc::DOMElement* FindNextSiblingElement(const xercesc::DOMNode* node, const std::string& tag)
{
    return FirstElementFromWithTag(NextSiblingElement(node), tag);
}

xercesc::DOMElement* FindChildElement(const xercesc::DOMNode* node, const std::string& tag)
{
    return FirstElementFromWithTag(FirstChildElement(node), tag);
}

std::string GetTagName(const xercesc::DOMElement* element)
{
    return element ? ToString(element->getTagName()) : std::string();
}

void ForEachDescendant(const xercesc::DOMNode* node,
                       const std::function<void(const xercesc::DOMNode*, size_t depth)>& visit)
{
    if (!node)
        return;
    const xercesc::DOMNode* current = node->getFirstChild();
    size_t depth = 1;
    // A pre-order walk without recursion; node itself is never visited and its siblings are never
    // reached.
    while (current)
    {
        visit(current, depth);
        if (const xercesc::DOMNode* child = current->getFirstChild())
        {
            current = child;
            ++depth;
            continue;
        }
        // Climbs out of finished subtrees. For node with child A (holding B), then C: the walk
        // visits A at 1 and B at 2, climbs to A, moves to C at 1, then climbs to node and stops.
        while (current != node && !current->getNextSibling())
        {
            current = current->getParentNode();
            --depth;
        }
        current = current == node ? nullptr : current->getNextSibling();
    }
}

bool GetText(const xercesc::DOMNode* node, std::string& text)
{
    if (!node)
        return false;
    // DOM's own text content recurses once per level: deep documents would
    // exhaust the stack, so the text nodes are gathered by a flat walk.
    std::basic_string<XMLCh> wide;
    const auto type = node->getNodeType();
    // Elements, fragments and entity references gather text and CDATA from all their descendants;
    // comments and instructions add nothing.
    if (type == xercesc::DOMNode::ELEMENT_NODE || type == xercesc::DOMNode::DOCUMENT_FRAGMENT_NODE ||
        type == xercesc::DOMNode::ENTITY_REFERENCE_NODE)
        ForEachDescendant(node,
                          [&wide](const xercesc::DOMNode* part, size_t)
                          {
                              const auto partType = part->getNodeType();
                              if (partType == xercesc::DOMNode::TEXT_NODE ||
                                  partType == xercesc::DOMNode::CDATA_SECTION_NODE)
                                  wide += part->getNodeValue();
                          });
    else if (type != xercesc::DOMNode::DOCUMENT_NODE && node->getNodeValue())
        wide = node->getNodeValue();
    std::string content = ToString(wide.c_str());
    // Empty text counts as failure and leaves text unchanged.
    if (content.empty())
        return false;
    text = std::move(content);
    return true;
}

bool GetTextOfTag(const xercesc::DOMElement* element, const std::string& tag, std::string& text)
{
    // The tag is compared exactly before any text is read.
    return element && GetTagName(element) == tag && GetText(element, text);
}

bool GetTextAsBool(const xercesc::DOMNode* node, bool& value)
{
    std::string text;
    return GetText(node, text) && ConvertTruth(text, value);
}

bool GetTextAsInt(const xercesc::DOMNode* node, int& value)
{
    return GetTrimmedTextAs(node, value);
}

bool GetTextAsUnsigned(const xercesc::DOMNode* node, unsigned int& value)
{
    return GetTrimmedTextAs(node, value);
}

bool GetTextAsFloat(const xercesc::DOMNode* node, float& value)
{
    return GetTrimmedTextAs(node, value);
}

std::string GetChildText(const xercesc::DOMNode* node, const std::string& tag, const std::string& defaultText)
{
    std::string text;
    return GetText(FindChildElement(node, tag), text) ? text : defaultText;
}

bool GetAttribute(const xercesc::DOMElement* element, const std::string& name, std::string& value)
{
    if (!element)
        return false;
    const TranscodedString wanted(name);
    // getAttributeNode tells an absent attribute from an empty one, which a plain value lookup
    // would not.
    const xercesc::DOMAttr* attribute = element->getAttributeNode(wanted.Get());
    if (!attribute)
        return false;
    value = ToString(attribute->getValue());
    return true;
}

bool GetAttributeAsBool(const xercesc::DOMElement* element, const std::string& name, bool& value)
{
    std::string text;
    return GetAttribute(element, name, text) && ConvertTruth(text, value);
}

bool GetAttributeAsInt(const xercesc::DOMElement* element, const std::string& name, int& value)
{
    return GetAttributeAs(element, name, value);
}

bool GetAttributeAsUnsigned(const xercesc::DOMElement* element, const std::string& name, unsigned int& value)
{
    return GetAttributeAs(element, name, value);
}

bool GetAttributeAsFloat(const xercesc::DOMElement* element, const std::string& name, float& value)
{
    return GetAttributeAs(element, name, value);
}

bool GetAttributeAsSymbol(const xercesc::DOMElement* element, const std::string& name, SYS::Symbol& value)
{
    std::string text;
    if (!GetAttribute(element, name, text))
        return false;
    // Any present value becomes a symbol, the empty one included.
    value = SYS::Symbol(text);
    return true;
}

void SetText(const std::string& text, xercesc::DOMNode* node)
{
    if (!node)
        return;
    const TranscodedString content(text);
    // setTextContent replaces all of the node's children with one text node.
    node->setTextContent(content.Get());
}

xercesc::DOMElement* AddChildElement(xercesc::DOMNode* node, const std::string& tag)
{
    // In DOM a document node's owner document is null, so passing a document itself yields null.
    xercesc::DOMDocument* document = node ? node->getOwnerDocument() : nullptr;
    if (!document)
        return nullptr;
    const TranscodedString name(tag);
    xercesc::DOMElement* element = document->createElement(name.Get());
    node->appendChild(element);
    return element;
}
} // namespace XML

/*
 * Parses XML text or a disk file under fixed bounds, and writes DOM nodes back out with their
 * entities expanded. Each parse passes three gates in order. First a scan of the raw text counts
 * equals signs per tag. Then Xerces parses under the shared security manager with external loading
 * off. Last, the finished tree is checked for an external DTD or too much depth. Failing any gate
 * gives null, and the bounds are set on the parser at every call.
 */
#include "core/XML/BoundedParse.h"

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Paths.h"
#include "core/XML/Dom.h"
#include "core/XML/Platform.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace XML
{
namespace
{
xercesc::SecurityManager& Security()
{
    // Built once and shared by every parser; the comma expression in the next static sets the
    // expansion limit exactly once, on first use.
    static xercesc::SecurityManager security;
    static const bool limited = (security.setEntityExpansionLimit(kEntityExpansionLimit), true);
    (void)limited;
    return security;
}

// Deeper than the bound, or naming an external DTD: what such a document
// declares there (entities, default attributes) is never read, and Xerces
// would silently drop its entities.
bool IsUnusable(const xercesc::DOMDocument* document)
{
    const xercesc::DOMDocumentType* type = document->getDoctype();
    // A non-empty system identifier means an external DTD, which setLoadExternalDTD(false) leaves
    // unread.
    if (type && type->getSystemId() && *type->getSystemId())
        return true;
    bool deeper = false;
    // Depth counts from the document's children at 1: a node at depth 1001 fails against
    // kDepthLimit 1000.
    ForEachDescendant(document, [&deeper](const xercesc::DOMNode*, size_t depth) { deeper |= depth > kDepthLimit; });
    return deeper;
}

// Counts the attributes of every tag in the text before Xerces scans it: its
// own checks cost the square of the count before any handler sees the element.
// Text units are bytes, or 16-bit units for UTF-16; an equals sign outside a
// quoted value counts as one attribute.
class AttributeScan
{
public:
    explicit AttributeScan(const std::string& text) : text_(text)
    {
        const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
        // A byte-order mark, or a '<' paired with a zero byte, marks UTF-16: FF FE 3C 00 is
        // little-endian, giving width 2 and the high byte second in each unit.
        const bool bigEndian = (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) == '<');
        const bool littleEndian = (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == '<' && byte(1) == 0);
        width_ = bigEndian || littleEndian ? 2 : 1;
        high_ = bigEndian ? 0 : 1;
        // EBCDIC ("<?xm" in code page 37) shows none of the characters counted.
        readable_ = !(byte(0) == 0x4C && byte(1) == 0x6F && byte(2) == 0xA7 && byte(3) == 0x94);
    }

    bool WithinBound() const
    {
        if (!readable_)
            return false;
        const size_t count = text_.size() / width_;
        for (size_t i = 0; i < count;)
        {
            if (At(i) != '<')
                ++i;
            else if (StartsWith(i, "<!--"))
                i = SkipPast(i + 4, "-->");
            else if (StartsWith(i, "<![CDATA["))
                i = SkipPast(i + 9, "]]>");
            else if (StartsWith(i, "<?"))
                i = SkipPast(i + 2, "?>");
            else if (!TagWithinBound(i))
                return false;
        }
        return true;
    }

private:
    uint32_t At(size_t i) const
    {
        const size_t at = i * width_;
        // Past the end it answers 0, so StartsWith near the end fails instead of reading beyond
        // the text.
        if (at + width_ > text_.size())
            return 0;
        if (width_ == 1)
            return static_cast<uint8_t>(text_[at]);
        // Big-endian FE FF 00 3C: unit 1 is text[2] << 8 | text[3], 0x003C, the '<'.
        return static_cast<uint32_t>(static_cast<uint8_t>(text_[at + high_])) << 8 |
               static_cast<uint8_t>(text_[at + 1 - high_]);
    }

    bool StartsWith(size_t i, const char* expected) const
    {
        for (; *expected; ++expected, ++i)
            if (At(i) != static_cast<uint8_t>(*expected))
                return false;
        return true;
    }

    size_t SkipPast(size_t i, const char* end) const
    {
        const size_t count = text_.size() / width_;
        while (i < count && !StartsWith(i, end))
            ++i;
        return i + std::strlen(end);
    }

    // From the tag's "<" to its ">", or to the next "<" of a declaration.
    bool TagWithinBound(size_t& i) const
    {
        const size_t count = text_.size() / width_;
        size_t attributes = 0;
        uint32_t quote = 0;
        for (++i; i < count; ++i)
        {
            const uint32_t c = At(i);
            // Inside quotes only the matching quote ends the value: <a x="1=2" y='3'> counts two
            // attributes, not three.
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '=' && ++attributes > kAttributeLimit)
                return false;
            else if (c == '>' || c == '<')
                break;
        }
        return true;
    }

    const std::string& text_;
    size_t width_ = 1;
    size_t high_ = 0;
    bool readable_ = true;
};

bool ReadRegularFile(const std::string& path, std::string& text)
{
    const std::unique_ptr<SYS::DiskFile> file(SYS::DiskFile::Open(SYS::ResolvePath(path), SYS_File::kRead));
    if (!file)
        return false;
    text.resize(file->GetSize());
    return file->Read(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}
} // namespace

xercesc::DOMDocument* ParseBoundedText(xercesc::XercesDOMParser& parser, const std::string& text,
                                       const std::string& name)
{
    // Set before the scan and the parse, so a reused parser carries the bounds even when this call
    // fails.
    parser.setSecurityManager(&Security());
    parser.setDisableDefaultEntityResolution(true);
    parser.setLoadExternalDTD(false);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    if (!AttributeScan(text).WithinBound())
        return nullptr;
    try
    {
        const TranscodedString systemId(name);
        // The buffer is read in place, not copied, and the system id names the text for relative
        // references inside it.
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                                systemId.Get());
        parser.parse(source);
    }
    catch (const xercesc::XMLException&)
    {
        // Each of these leaves no usable document; the caller sees only null.
        return nullptr;
    }
    catch (const xercesc::DOMException&)
    {
        return nullptr;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        return nullptr;
    }
    // The document stays owned by the parser, which frees it on its next parse or on destruction
    // unless it is adopted.
    xercesc::DOMDocument* document = parser.getDocument();
    // Without an error handler the parser only counts its errors and leaves
    // the part it read: a truncated document must not pass for the file.
    if (!document || parser.getErrorCount() != 0 || IsUnusable(document))
        return nullptr;
    return document;
}

xercesc::DOMDocument* ParseBoundedFile(xercesc::XercesDOMParser& parser, const std::string& path)
{
    std::string text;
    if (!ReadRegularFile(path, text))
        return nullptr;
    return ParseBoundedText(parser, text, path);
}

std::string WriteExpanded(const xercesc::DOMNode& node)
{
    // Asks the registry for an implementation with the Load and Save feature, which is what
    // creates serializers.
    static const XMLCh kLoadSave[] = {'L', 'S', 0};
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kLoadSave);
    xercesc::DOMLSSerializer* serializer = implementation->createLSSerializer();
    // With the entities parameter false, entity references are written as their replacement text.
    serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMEntities, false);
    std::string text;
    const auto writeNode = [&](const xercesc::DOMNode* part)
    {
        XMLCh* written = serializer->writeToString(part);
        text += ToString(written);
        xercesc::XMLString::release(&written);
    };
    try
    {
        // A document is written child by child so that its DOCTYPE can be left out; any other node
        // is written whole.
        if (node.getNodeType() != xercesc::DOMNode::DOCUMENT_NODE)
            writeNode(&node);
        else
            for (const xercesc::DOMNode* child = node.getFirstChild(); child; child = child->getNextSibling())
                if (child->getNodeType() != xercesc::DOMNode::DOCUMENT_TYPE_NODE)
                    writeNode(child);
    }
    catch (const xercesc::DOMLSException&)
    {
        // A failed write gives an empty string rather than part of the node.
        text.clear();
    }
    catch (const xercesc::DOMException&)
    {
        text.clear();
    }
    serializer->release();
    return text;
}
} // namespace XML

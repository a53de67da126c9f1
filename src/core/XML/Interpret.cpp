#include "core/XML/Interpret.h"

#include "core/SYS/Paths.h"
#include "core/XML/Dom.h"
#include "core/XML/Platform.h"

#include <optional>
#include <sstream>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XalanTransformer/XercesDOMWrapperParsedSource.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xalanc/XercesParserLiaison/XercesDOMSupport.hpp>
#include <xalanc/XercesParserLiaison/XercesParserLiaison.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

namespace XML
{
namespace
{
// Far above what our documents use; they stop exponential entity expansion and
// nesting that only hostile files have.
constexpr XMLSize_t kEntityExpansionLimit = 10000;
constexpr size_t kDepthLimit = 1000;

xercesc::SecurityManager& Security()
{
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
    if (type && type->getSystemId() && *type->getSystemId())
        return true;
    bool deeper = false;
    ForEachDescendant(document, [&deeper](const xercesc::DOMNode*, size_t depth) { deeper |= depth > kDepthLimit; });
    return deeper;
}

// Every load: entity expansion bounded, nothing fetched from outside the file
// (no external entity, no external DTD), nesting bounded. The parser's
// document, or null when it met any error or the bounds.
xercesc::DOMDocument* ParseBounded(xercesc::XercesDOMParser& parser, const xercesc::InputSource& source)
{
    parser.setSecurityManager(&Security());
    parser.setDisableDefaultEntityResolution(true);
    parser.setLoadExternalDTD(false);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    try
    {
        parser.parse(source);
    }
    catch (const xercesc::XMLException&)
    {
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
    xercesc::DOMDocument* document = parser.getDocument();
    // Without an error handler the parser only counts its errors and leaves
    // the part it read: a truncated document must not pass for the file.
    if (!document || parser.getErrorCount() != 0 || IsUnusable(document))
        return nullptr;
    return document;
}

xercesc::DOMDocument* ParseFile(xercesc::XercesDOMParser& parser, const std::string& path)
{
    // A local file source: a name is never taken for a URL to fetch.
    std::optional<xercesc::LocalFileInputSource> source;
    try
    {
        const TranscodedString name(SYS::ResolvePath(path));
        source.emplace(name.Get());
    }
    catch (const xercesc::XMLException&)
    {
        return nullptr;
    }
    return ParseBounded(parser, *source);
}

xercesc::DOMDocument* ParseText(xercesc::XercesDOMParser& parser, const std::string& text)
{
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "text");
    return ParseBounded(parser, source);
}

// A document parsed with the load settings, as Xalan reads it: transforms never
// let Xalan parse a file of its own.
class BoundedSource
{
public:
    explicit BoundedSource(xercesc::DOMDocument* document) : support_(liaison_)
    {
        if (document)
            wrapped_.emplace(document, liaison_, support_);
    }
    BoundedSource(const BoundedSource&) = delete;
    BoundedSource& operator=(const BoundedSource&) = delete;

    bool IsValid() const { return wrapped_.has_value(); }
    const xalanc::XalanParsedSource& Get() const { return *wrapped_; }
    // The document as a style-sheet input.
    xalanc::XSLTInputSource AsInput() const { return xalanc::XSLTInputSource(wrapped_->getDocument()); }

private:
    xalanc::XercesParserLiaison liaison_;
    xalanc::XercesDOMSupport support_;
    std::optional<xalanc::XercesDOMWrapperParsedSource> wrapped_;
};

// Runs the transform into a new document; null when it fails.
xercesc::DOMDocument* TransformToDocument(xalanc::XalanTransformer& transformer, const BoundedSource& input,
                                          const BoundedSource& styleSheet)
{
    if (!input.IsValid() || !styleSheet.IsValid())
        return nullptr;
    xercesc::DOMDocument* document = xercesc::DOMImplementation::getImplementation()->createDocument();
    int status = -1;
    {
        xalanc::FormatterToXercesDOM builder(document, nullptr);
        const xalanc::XSLTResultTarget target(builder);
        // Transform errors are answered by the fall-backs, not shown.
        std::ostringstream discarded;
        auto* errorStream = transformer.getErrorStream();
        auto* warningStream = transformer.getWarningStream();
        transformer.setErrorStream(&discarded);
        transformer.setWarningStream(&discarded);
        status = transformer.transform(input.Get(), styleSheet.AsInput(), target);
        transformer.setErrorStream(errorStream);
        transformer.setWarningStream(warningStream);
    }
    if (status != 0)
    {
        document->release();
        return nullptr;
    }
    return document;
}

// The href of the document's own "xml-stylesheet" instruction, empty when none.
std::string StyleSheetReference(const xercesc::DOMDocument* document)
{
    for (const xercesc::DOMNode* node = document->getFirstChild(); node; node = node->getNextSibling())
    {
        if (node->getNodeType() != xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE ||
            ToString(node->getNodeName()) != "xml-stylesheet")
            continue;
        const std::string data = ToString(node->getNodeValue());
        const size_t name = data.find("href=");
        if (name == std::string::npos || name + 5 >= data.size())
            continue;
        const char quote = data[name + 5];
        const size_t end = data.find(quote, name + 6);
        if ((quote == '"' || quote == '\'') && end != std::string::npos)
            return data.substr(name + 6, end - name - 6);
    }
    return {};
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

xercesc::DOMDocument* LoadFile(xercesc::XercesDOMParser& parser, const std::string& path)
{
    xercesc::DOMDocument* document = ParseFile(parser, path);
    if (!document)
        ReportError("Unable to load XML file: " + path);
    return document;
}

xercesc::DOMDocument* Interpret(const std::string& path)
{
    xalanc::XalanTransformer transformer;
    return InterpretWithTransformer(path, transformer);
}

xercesc::DOMDocument* InterpretWithTransformer(const std::string& path, xalanc::XalanTransformer& transformer)
{
    xercesc::XercesDOMParser parser;
    xercesc::DOMDocument* document = LoadFile(parser, path);
    if (!document)
        return nullptr;
    const std::string reference = StyleSheetReference(document);
    if (!reference.empty())
    {
        xercesc::XercesDOMParser styleParser;
        const BoundedSource input(document);
        const BoundedSource styleSheet(ParseFile(styleParser, Folder(path) + reference));
        if (xercesc::DOMDocument* transformed = TransformToDocument(transformer, input, styleSheet))
            return transformed;
    }
    parser.adoptDocument();
    return document;
}

xercesc::DOMDocument* InterpretWithExternalStyleSheet(const std::string& xmlPath, const std::string& xslPath)
{
    xalanc::XalanTransformer transformer;
    xercesc::XercesDOMParser inputParser;
    xercesc::XercesDOMParser styleParser;
    const BoundedSource input(ParseFile(inputParser, xmlPath));
    const BoundedSource styleSheet(ParseFile(styleParser, xslPath));
    return TransformToDocument(transformer, input, styleSheet);
}

bool InterpretStringWithExternalStyleSheet(const std::string& xmlText, const std::string& xslPath, std::string& result)
{
    // Transformed from memory: no temporary file for others to guess or replace.
    xalanc::XalanTransformer transformer;
    xercesc::XercesDOMParser inputParser;
    xercesc::XercesDOMParser styleParser;
    const BoundedSource input(ParseText(inputParser, xmlText));
    const BoundedSource styleSheet(ParseFile(styleParser, xslPath));
    xercesc::DOMDocument* document = TransformToDocument(transformer, input, styleSheet);
    if (!document)
        return false;
    std::string text;
    const bool found = GetText(document->getDocumentElement(), text);
    document->release();
    if (found)
        result = std::move(text);
    return found;
}
} // namespace XML

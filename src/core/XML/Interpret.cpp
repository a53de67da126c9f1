/*
 * Loads XML files and runs an XSLT transform over them with Xalan, when asked to or when the file
 * names its own style sheet. Every input, every style sheet and every document the sheet pulls in
 * goes through the bounded parse. Each reaches Xalan already parsed, wrapped in BoundedSource.
 * Documents from the Interpret functions belong to the caller, while LoadFile's stays the
 * parser's. Failures give null or false, and the only report made here is LoadFile's error
 * message.
 */
#include "core/XML/Interpret.h"

#include "core/XML/BoundedParse.h"
#include "core/XML/Dom.h"
#include "core/XML/Platform.h"
#include "core/XML/ReferenceResolver.h"
#include "core/XML/StyleSheetParameter.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XalanTransformer/XercesDOMWrapperParsedSource.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xalanc/XercesParserLiaison/XercesDOMSupport.hpp>
#include <xalanc/XercesParserLiaison/XercesParserLiaison.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace XML
{
namespace
{
std::string AbsolutePath(const std::string& path)
{
    // An absolute path is kept as it is; a relative one is joined to the working directory.
    if (!path.empty() && path[0] == '/')
        return path;
    // With a null buffer getcwd allocates the name, which is freed below with std::free.
    char* current = ::getcwd(nullptr, 0);
    const std::string absolute = std::string(current ? current : "") + "/" + path;
    std::free(current);
    return absolute;
}

// A document parsed with the load settings, as Xalan reads it: transforms never
// let Xalan parse a file of its own.
class BoundedSource
{
public:
    // The path names the document for the references in it.
    BoundedSource(xercesc::DOMDocument* document, const std::string& path) : path_(path), support_(liaison_)
    {
        // Without a document wrapped_ stays empty, and IsValid answers false.
        if (!document)
            return;
        // An empty path gives an empty URI, so the style-sheet input carries no system id.
        const TranscodedString url(path.empty() ? std::string() : FileUrl(AbsolutePath(path)));
        wrapped_.emplace(document, liaison_, support_, xalanc::XalanDOMString(url.Get()));
    }
    BoundedSource(const BoundedSource&) = delete;
    BoundedSource& operator=(const BoundedSource&) = delete;

    bool IsValid() const { return wrapped_.has_value(); }
    const std::string& Path() const { return path_; }
    const xalanc::XalanParsedSource& Get() const { return *wrapped_; }
    // The document as a style-sheet input.
    xalanc::XSLTInputSource AsInput() const
    {
        xalanc::XSLTInputSource input(wrapped_->getDocument());
        if (!wrapped_->getURI().empty())
            input.setSystemId(wrapped_->getURI().c_str());
        return input;
    }

private:
    std::string path_;
    // Declared before support_, which is built from it, so the liaison exists first; wrapped_ is
    // destroyed before either.
    xalanc::XercesParserLiaison liaison_;
    xalanc::XercesDOMSupport support_;
    // Does not own the document: the parser that made it must outlive this source, and every
    // caller here declares the parser first.
    std::optional<xalanc::XercesDOMWrapperParsedSource> wrapped_;
};

// Runs the transform into a new document; null when it fails.
xercesc::DOMDocument* TransformToDocument(xalanc::XalanTransformer& transformer, const BoundedSource& input,
                                          const BoundedSource& styleSheet)
{
    if (!input.IsValid() || !styleSheet.IsValid())
        return nullptr;
    // Built into a fresh document that the caller owns on success.
    xercesc::DOMDocument* document = xercesc::DOMImplementation::getImplementation()->createDocument();
    int status = -1;
    {
        // Every document the sheet names comes through the bounded parse.
        BoundedEntityResolver resolver(styleSheet.Path());
        // The transformer's resolver and streams are swapped for this call and put back
        // afterwards, so a caller's transformer is left as it was.
        auto* previousResolver = transformer.getEntityResolver();
        transformer.setEntityResolver(&resolver);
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
        transformer.setEntityResolver(previousResolver);
    }
    // Any status but 0 means failure, and the partly built document is released.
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
    // Only the document's top-level nodes are searched, where the prolog's instructions live.
    for (const xercesc::DOMNode* node = document->getFirstChild(); node; node = node->getNextSibling())
    {
        if (node->getNodeType() != xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE ||
            ToString(node->getNodeName()) != "xml-stylesheet")
            continue;
        const std::string data = ToString(node->getNodeValue());
        const size_t name = data.find("href=");
        // At least one character must follow "href=" to hold the quote.
        if (name == std::string::npos || name + 5 >= data.size())
            continue;
        const char quote = data[name + 5];
        // For href='s.xsl' the quote is at 5 and the closer at 11, giving substr(6, 5), "s.xsl";
        // an unquoted or unclosed value moves on to the next instruction.
        const size_t end = data.find(quote, name + 6);
        if ((quote == '"' || quote == '\'') && end != std::string::npos)
            return data.substr(name + 6, end - name - 6);
    }
    return {};
}
} // namespace

xercesc::DOMDocument* LoadFile(xercesc::XercesDOMParser& parser, const std::string& path)
{
    xercesc::DOMDocument* document = ParseBoundedFile(parser, path);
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
    // A style sheet that is missing, or fails to resolve, parse or transform, leaves the
    // untransformed document as the answer.
    const std::string reference = StyleSheetReference(document);
    std::string styleSheetPath;
    if (!reference.empty() && ResolveReference(path, reference, styleSheetPath))
    {
        xercesc::XercesDOMParser styleParser;
        const BoundedSource input(document, path);
        const BoundedSource styleSheet(ParseBoundedFile(styleParser, styleSheetPath), styleSheetPath);
        // The transformed document is a new one; the parsed document is freed with the parser.
        if (xercesc::DOMDocument* transformed = TransformToDocument(transformer, input, styleSheet))
            return transformed;
    }
    // Taken from the parser so it survives the parser's destruction at return; the caller then
    // owns it.
    parser.adoptDocument();
    return document;
}

xercesc::DOMDocument* InterpretWithExternalStyleSheet(const std::string& xmlPath, const std::string& xslPath)
{
    xalanc::XalanTransformer transformer;
    xercesc::XercesDOMParser inputParser;
    xercesc::XercesDOMParser styleParser;
    const BoundedSource input(ParseBoundedFile(inputParser, xmlPath), xmlPath);
    const BoundedSource styleSheet(ParseBoundedFile(styleParser, xslPath), xslPath);
    // If either file fails to parse, its source is invalid and the result is null.
    return TransformToDocument(transformer, input, styleSheet);
}

bool InterpretStringWithExternalStyleSheet(const std::string& xmlText, const std::string& xslPath, std::string& result)
{
    // Transformed from memory: no temporary file for others to guess or replace.
    xalanc::XalanTransformer transformer;
    xercesc::XercesDOMParser inputParser;
    xercesc::XercesDOMParser styleParser;
    // "text" names the input only for the parse; the empty path gives Xalan no base URI for it.
    const BoundedSource input(ParseBoundedText(inputParser, xmlText, "text"), "");
    const BoundedSource styleSheet(ParseBoundedFile(styleParser, xslPath), xslPath);
    xercesc::DOMDocument* document = TransformToDocument(transformer, input, styleSheet);
    if (!document)
        return false;
    std::string text;
    // The answer is the text content of the result's document element; empty text counts as
    // failure and leaves result untouched.
    const bool found = GetText(document->getDocumentElement(), text);
    document->release();
    if (found)
        result = std::move(text);
    return found;
}
} // namespace XML

#include "core/XML/Interpret.h"

#include "core/SYS/Paths.h"
#include "core/XML/Dom.h"
#include "core/XML/Platform.h"

#include <sstream>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace XML
{
namespace
{
// Runs the transform into a new document; null when it fails.
xercesc::DOMDocument* TransformToDocument(xalanc::XalanTransformer& transformer, const xalanc::XSLTInputSource& input,
                                          const xalanc::XSLTInputSource* styleSheet)
{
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
        status = styleSheet ? transformer.transform(input, *styleSheet, target) : transformer.transform(input, target);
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
} // namespace

xercesc::DOMDocument* LoadFile(xercesc::XercesDOMParser& parser, const std::string& path)
{
    parser.parse(SYS::ResolvePath(path).c_str());
    xercesc::DOMDocument* document = parser.getDocument();
    // Without an error handler the parser only counts its errors and leaves
    // the part it read: a truncated document must not pass for the file.
    if (!document || parser.getErrorCount() != 0)
    {
        ReportError("Unable to load XML file: " + path);
        return nullptr;
    }
    return document;
}

xercesc::DOMDocument* Interpret(const std::string& path)
{
    xalanc::XalanTransformer transformer;
    return InterpretWithTransformer(path, transformer);
}

xercesc::DOMDocument* InterpretWithTransformer(const std::string& path, xalanc::XalanTransformer& transformer)
{
    const xalanc::XSLTInputSource input(SYS::ResolvePath(path).c_str());
    if (xercesc::DOMDocument* transformed = TransformToDocument(transformer, input, nullptr))
        return transformed;
    xercesc::XercesDOMParser parser;
    xercesc::DOMDocument* document = LoadFile(parser, path);
    if (document)
        parser.adoptDocument();
    return document;
}

xercesc::DOMDocument* InterpretWithExternalStyleSheet(const std::string& xmlPath, const std::string& xslPath)
{
    xalanc::XalanTransformer transformer;
    const xalanc::XSLTInputSource input(SYS::ResolvePath(xmlPath).c_str());
    const xalanc::XSLTInputSource styleSheet(SYS::ResolvePath(xslPath).c_str());
    return TransformToDocument(transformer, input, &styleSheet);
}

bool InterpretStringWithExternalStyleSheet(const std::string& xmlText, const std::string& xslPath, std::string& result)
{
    // Transformed from memory: no temporary file for others to guess or replace.
    std::istringstream stream(xmlText);
    xalanc::XalanTransformer transformer;
    const xalanc::XSLTInputSource input(&stream);
    const xalanc::XSLTInputSource styleSheet(SYS::ResolvePath(xslPath).c_str());
    xercesc::DOMDocument* document = TransformToDocument(transformer, input, &styleSheet);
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

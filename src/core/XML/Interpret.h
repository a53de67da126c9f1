#pragma once

#include <string>
#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

namespace XALAN_CPP_NAMESPACE
{
class XalanTransformer;
}

// Loading files into DOM documents, directly or through XSLT; paths go through
// SYS::ResolvePath. A file that does not parse whole (missing, malformed) gives
// no document and a report. Every document, style sheets included, is parsed
// with the same bounds (BoundedParse.h). What a document names — its style
// sheet, and a sheet's document(), xsl:include and xsl:import — must be a local
// file inside the data and home folders (ReferenceResolver.h).
namespace XML
{
// The parser's document (it stays the parser's unless adopted), or null with a
// report when the parser gives none, met errors on the way or went past the
// bounds. The parser is set to the bounds here.
xercesc::DOMDocument* LoadFile(xercesc::XercesDOMParser& parser, const std::string& path);

// The file transformed by the style sheet it names itself; when that fails for
// any reason, the file parsed as it is. The caller releases the document.
xercesc::DOMDocument* Interpret(const std::string& path);
// The same with the caller's transformer, for style-sheet parameters.
xercesc::DOMDocument* InterpretWithTransformer(const std::string& path, xalanc::XalanTransformer& transformer);

// The file transformed by another style sheet, or null. The caller releases it.
xercesc::DOMDocument* InterpretWithExternalStyleSheet(const std::string& xmlPath, const std::string& xslPath);
// The text of the root element of the transformed text; false when the
// transform fails or gives no text.
bool InterpretStringWithExternalStyleSheet(const std::string& xmlText, const std::string& xslPath, std::string& result);
} // namespace XML

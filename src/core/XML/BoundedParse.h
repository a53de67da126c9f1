#pragma once

#include <cstddef>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMNode;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

// The one parse every XML document goes through, whoever names it: entity
// expansion bounded, nothing fetched from outside the file (no external entity,
// no external DTD), nesting and attributes per element bounded.
namespace XML
{
// Far above what our documents use; only hostile files reach them.
constexpr size_t kEntityExpansionLimit = 10000;
constexpr size_t kDepthLimit = 1000;
// Xerces checks an element's attributes against each other in quadratic time.
constexpr size_t kAttributeLimit = 1000;

// The parser's document (it stays the parser's unless adopted), or null when
// the text does not parse whole or goes past a bound. The parser is set to the
// bounds here. Nothing is reported.
xercesc::DOMDocument* ParseBoundedText(xercesc::XercesDOMParser& parser, const std::string& text,
                                       const std::string& name);
// The same for a regular file on disk, read as a local file, never as a URL.
xercesc::DOMDocument* ParseBoundedFile(xercesc::XercesDOMParser& parser, const std::string& path);

// The node as UTF-8 text with every entity reference replaced by its
// expansion and no document type, so that another parser reading the text
// has nothing left to expand or fetch.
std::string WriteExpanded(const xercesc::DOMNode& node);
} // namespace XML

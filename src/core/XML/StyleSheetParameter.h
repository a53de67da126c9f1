#pragma once

#include <string>

// Style-sheet parameters are XPath expressions; these make one from outside
// text without letting the text change the expression.
namespace XML
{
// An XPath expression whose value is the text, whatever quotes it holds: a
// quoted literal, or a concat() of literals when it holds both kinds.
std::string XPathStringLiteral(const std::string& text);
// The "file:///" URL of an absolute path, every byte but unreserved ones and
// "/" percent-encoded; empty, with a report, for a relative path.
std::string FileUrl(const std::string& absolutePath);
} // namespace XML
